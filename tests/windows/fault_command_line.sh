#!/usr/bin/env bash
# The command line and the diagnostics on Windows: the same forms and the
# same lines as on Linux, on the standard error handle, each line ended by
# CR LF; FILE read as standard input is; a FILE that cannot be opened says
# the system's words with the program's number as the exit code.
set -u
source "$(dirname "$0")/windows_common.sh"

cylinder=$'3\r\n2\r\n5\r\n'
write_file "$work/batch.txt" "$cylinder"
write_file "$work/mistake.txt" $'0\r\n'
: > "$work/empty"
mkdir "$work/folder"
cd "$work" || fail "no work folder"

# first_error_line: standard error's first line that is not the banner's.
first_error_line() {
  grep -av -e "^$BANNER_RULE" -e "^$BANNER_TITLE" -e '^By the ' -e '^StervolR is ' -e '^and comes ' err | head -n 1
}

run_bounded "$program" --foo < empty > out 2> err
expect_code "--foo" $? 1
[ -s out ] && fail "--foo wrote to standard output"
[ "$(head -n 1 err)" = "stervolr: unrecognized option '--foo'"$'\r' ] || fail "--foo: standard error begins '$(head -n 1 err)'"
[ "$(sed -n 2p err)" = "Try 'stervolr --help' for more information."$'\r' ] || fail "--foo: its second line is '$(sed -n 2p err)'"

run_bounded "$program" batch.txt batch.txt < empty > out 2> err
expect_code "a second FILE" $? 1
[ "$(head -n 1 err)" = "stervolr: extra operand 'batch.txt'"$'\r' ] || fail "a second FILE: '$(head -n 1 err)'"

run_bounded "$program" --strict --help < empty > out 2> err
expect_code "--help" $? 0
[ "$(head -n 1 out)" = "Usage: stervolr [OPTION]... [FILE]"$'\r' ] || fail "--help begins '$(head -n 1 out)'"
[ "$(tr -cd '\r' < out | wc -c)" = "$(tr -cd '\n' < out | wc -c)" ] || fail "--help has a line that does not end in CR LF"
grep -qx $'The manual: stervolr.txt, in the folder of stervolr.exe.\r' out || fail "--help does not name stervolr.txt"
# "/?" is --help, as Windows programs answer it.
run_bounded "$program" '/?' < empty > out 2> err
expect_code "/?" $? 0
[ "$(head -n 1 out)" = "Usage: stervolr [OPTION]... [FILE]"$'\r' ] || fail "/? begins '$(head -n 1 out)'"
run_bounded "$program" --version < empty > out 2> err
expect_code "--version" $? 0
[ "$(head -n 1 out)" = "stervolr (StervolR) ${STERVOLR_VERSION:?the version of project()}"$'\r' ] || fail "--version begins '$(head -n 1 out)'"

# FILE and standard input: the same report.
run_bounded "$program" < batch.txt > reference 2> err
expect_code "the batch on standard input" $? 0
run_bounded "$program" -q batch.txt < empty > out 2> err
expect_code "batch.txt as FILE" $? 0
expect_file_bytes out reference
[ -s err ] && fail "-q wrote to standard error: $(head -c 200 err)"

run_bounded "$program" missing.txt < empty > out 2> err
expect_code "a FILE that is not there" $? 2
[ -s out ] && fail "a FILE that is not there wrote to standard output"
[[ $(head -n 1 err) == "stervolr: missing.txt: "?*$'\r' ]] || fail "a FILE that is not there: '$(head -n 1 err)'"
# Its folder not there either: path not found, as on Linux; the name as
# typed, its backslash one backslash.
run_bounded "$program" 'nofolder\batch.txt' < empty > out 2> err
expect_code "a FILE whose folder is not there" $? 3
[ -s out ] && fail "a FILE whose folder is not there wrote to standard output"
[[ $(head -n 1 err) == 'stervolr: nofolder\batch.txt: '?*$'\r' ]] || fail "a FILE whose folder is not there: '$(head -n 1 err)'"

# A folder as FILE: refused at the open, access denied, as on Linux, with
# nothing on standard output.
run_bounded "$program" folder < empty > out 2> err
expect_code "a folder as FILE" $? 5
[ -s out ] && fail "a folder as FILE wrote to standard output: $(head -c 100 out)"
[[ $(first_error_line) == "stervolr: folder: "?*$'\r' ]] || fail "a folder as FILE: '$(first_error_line)'"

# -o FILE: the report in FILE, as > FILE gives it.
run_bounded "$program" -q -o report.txt < batch.txt > out 2> err
expect_code "-o report.txt" $? 0
[ -s out ] && fail "-o report.txt wrote to standard output"
run_bounded "$program" -q < batch.txt > reference 2> err
expect_file_bytes report.txt reference

# The diagnostics, and --strict.
run_bounded "$program" < mistake.txt > out 2> err
expect_code "code 0" $? 0
[ "$(first_error_line)" = "stervolr: line 1: code 0 is outside 1 to 16: passed over; the next line is read as a command line"$'\r' ] ||
  fail "code 0: '$(first_error_line)'"
run_bounded "$program" --strict mistake.txt < empty > out 2> err
expect_code "code 0 with --strict" $? 1
write_file lf.txt $'6\n2\n'
run_bounded "$program" lf.txt < empty > out 2> err
[ "$(first_error_line)" = "stervolr: lf.txt:1: '6\\n2\\n' is not an integer, so the batch ends here (the batch has LF line ends; it needs CR LF: see stervolr.txt)"$'\r' ] ||
  fail "LF line ends: '$(first_error_line)'"
