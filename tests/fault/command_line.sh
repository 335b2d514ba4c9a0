#!/usr/bin/env bash
# The command line, as a table: each form, with its standard input, gives
# its exit code, a standard output that is empty or not, and the first line
# of its standard error. Run without a terminal (setsid), so that the banner,
# where there is one, is the first line of standard error. Then what the
# table cannot say: FILE gives the report of the same bytes on standard
# input, --help and --version are the whole text with LF line ends, and a
# standard output that refuses them ends with its error.
set -u
source "$(dirname "$0")/common.sh"

cylinder=$'3\r\n2\r\n5\r\n'
write_file "$work/batch.txt" "$cylinder"
write_file "$work/-dash.txt" "$cylinder"
write_file "$work/mistake.txt" $'0\r\n'
write_file "$work/malformed.txt" $'6\r\n2,5\r\n'
: > "$work/empty"
mkdir "$work/folder"
cd "$work" || fail "no work folder"

TRY="Try 'stervolr --help' for more information."
USAGE='Usage: stervolr [OPTION]... [FILE]'
VERSION_LINE="stervolr (StervolR) ${STERVOLR_VERSION:?the version of project()}"
# The banner's first line, as it reaches standard error: CR LF, as on the
# console. The lines of the program's own errors end in LF alone.
BANNER=$BANNER_RULE$'\r'

# row INPUT CODE OUT FIRST-ERROR-LINE ARG...: OUT is "empty" or "text"; an
# empty FIRST-ERROR-LINE asks for an empty standard error.
row() {
  local input=$1 code=$2 out=$3 first=$4 what
  shift 4
  what="stervolr $*"
  run_bounded setsid -w env -u 87 "$program" "$@" < "$input" > out 2> err
  expect_code "$what" $? "$code"
  if [ "$out" = empty ]; then
    [ -s out ] && fail "$what: standard output is not empty: $(head -c 100 out)"
  else
    [ -s out ] || fail "$what: standard output is empty"
  fi
  local got
  got=$(head -n 1 err)
  [ "$got" = "$first" ] || fail "$what: standard error begins '$got', expected '$first'"
}

#   input        code out   first line of standard error      arguments
row empty        0    text  "$BANNER"
row batch.txt    0    text  "$BANNER"                         -
row empty        0    text  "$BANNER"                         batch.txt
row empty        0    text  ""                                -q batch.txt
row empty        0    text  ""                                batch.txt --quiet
row empty        0    text  ""                                --qui
row empty        0    text  ""                                -qq
row empty        0    text  "$BANNER"                         -- -dash.txt
row batch.txt    0    text  "$BANNER"                         --strict -
row mistake.txt  1    text  "$BANNER"                         --strict
row mistake.txt  1    text  ""                                --strict -q
row empty        1    text  ""                                -q --strict mistake.txt
row empty        0    text  ""                                -q --strict batch.txt
row empty        106  text  "stervolr: malformed.txt:2: '2,5' is not a number (run-time error 106)" --strict -q malformed.txt
row empty        2    empty "stervolr: missing.txt: No such file or directory" missing.txt
row empty        2    empty "stervolr: missing.txt: No such file or directory" -q missing.txt
row empty        3    empty "stervolr: batch.txt/x: Not a directory" batch.txt/x
row empty        3    empty "stervolr: nofolder/batch.txt: No such file or directory" nofolder/batch.txt
row empty        3    empty "stervolr: $work/no/folder/x: No such file or directory" "$work/no/folder/x"
row empty        2    empty "stervolr: folder/missing.txt: No such file or directory" folder/missing.txt
row empty        2    empty "stervolr: : No such file or directory" ''
row empty        5    empty "stervolr: folder: Is a directory"  folder
row empty        1    empty "stervolr: unrecognized option '--foo'"     --foo
row empty        1    empty "stervolr: unrecognized option '--quiet-x'" --quiet-x
row empty        1    empty "stervolr: invalid option -- 'x'"           -qx
row empty        1    empty "stervolr: option '--quiet' doesn't allow an argument" --qu=1
row empty        1    empty "stervolr: extra operand 'batch.txt'"       batch.txt batch.txt
row empty        1    empty "stervolr: extra operand '-'"               - -
row empty        1    empty "stervolr: unrecognized option '--foo'"     --foo --strict
row empty        2    empty "stervolr: --help: No such file or directory" -- --help
row empty        0    text  ""                                --help
row empty        0    text  ""                                --foo --he extra extra
row empty        0    text  ""                                --version --help
row empty        0    text  ""                                -x --vers

# A file that cannot be read is refused as the system refuses it: a user
# without the right (root has every right, so the row is left out for it).
if [ "$(id -u)" != 0 ]; then
  write_file locked.txt "$cylinder"
  chmod 000 locked.txt
  row empty 5 empty "stervolr: locked.txt: Permission denied" locked.txt
fi

# The table's second lines: the pointer to --help after every mistake.
run_bounded "$program" --foo < empty > out 2> err
[ "$(sed -n 2p err)" = "$TRY" ] || fail "--foo: the second line is '$(sed -n 2p err)'"
[ "$(wc -l < err)" = 2 ] || fail "--foo: standard error holds $(wc -l < err) lines"

# FILE, - and standard input read the same bytes to the same report.
run_bounded "$program" < batch.txt > reference 2> err
expect_code "the batch on standard input" $? 0
for form in "batch.txt" "- < batch.txt" "-q batch.txt" "--quiet -- batch.txt"; do
  eval "run_bounded \"\$program\" $form" < empty > out 2> err
  expect_code "stervolr $form" $? 0
  expect_file_bytes out reference
done

# "87" saying there is no coprocessor: its one line, whatever the options.
run_bounded env 87=N "$program" -q batch.txt < empty > out 2> err
expect_code "87=N with a FILE" $? 255
expect_file_text out $'Numeric co-processor required\r\n'
[ -s err ] && fail "87=N with a FILE wrote to standard error: $(head -c 200 err)"

# --help and --version: lines ended by LF alone, no line past 79 columns,
# standard input closed and "87" saying no coprocessor play no part.
run_bounded setsid -w env 87=N "$program" --help <&- > out 2> err
expect_code "--help" $? 0
[ "$(head -n 1 out)" = "$USAGE" ] || fail "--help begins '$(head -n 1 out)'"
grep -q $'\r' out && fail "--help has a CR in its text"
awk 'length($0) > 79 { exit 1 }' out || fail "--help has a line past 79 columns"
for code in 1 9 16; do
  grep -qE "^ +$code  " out || fail "--help does not list command $code"
done
grep -qx 'The manual: man stervolr' out || fail "--help does not say where the manual is"
run_bounded setsid -w env 87=N "$program" --version <&- > out 2> err
expect_code "--version" $? 0
[ "$(head -n 1 out)" = "$VERSION_LINE" ] || fail "--version begins '$(head -n 1 out)'"
[ "$(wc -l < out)" = 3 ] || fail "--version is not three lines"
grep -q $'\r' out && fail "--version has a CR in its text"
grep -qi 'copyright' out || fail "--version has no copyright line"
grep -qi 'license\|licence' out || fail "--version does not name the licence"

# /dev/full is a device: the text is handed over at the end and refused for
# want of space, which standard error says as GNU programs do, with exit
# code 1; standard error holds that line alone.
for option in --help --version; do
  run_bounded "$program" "$option" > /dev/full 2> err
  expect_code "$option on /dev/full" $? 1
  expect_file_text err $'stervolr: write error: No space left on device\n'
done
