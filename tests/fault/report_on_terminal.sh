#!/usr/bin/env bash
# The report on a terminal whose locale reads UTF-8 shows code page 437's
# characters: the byte E3h as π (U+03C0), F6h as ÷ (U+00F7); every other
# byte, the line ends among them, and the lines themselves stay as they
# are. In a locale of another character set the terminal gets the bytes.
# A file or a pipe gets the bytes in every locale. Standard error on that
# terminal gets its bytes as they are: a file name in the locale's UTF-8
# shows as written, and a batch's byte from 80h in a diagnostic as \xNN.
set -u
source "$(dirname "$0")/common.sh"

command -v script > /dev/null || fail "script(1) is needed to give the program a terminal"

# A UTF-8 locale of this machine: C.UTF-8 on Debian, else the first one.
utf8_locale=$(locale -a 2> /dev/null | grep -ixE 'c\.utf-?8' | head -1)
[ -n "$utf8_locale" ] || utf8_locale=$(locale -a 2> /dev/null | grep -iE '\.utf-?8$' | head -1)
[ -n "$utf8_locale" ] || fail "no UTF-8 locale on this machine (locale -a)"

# Code 3 writes π, code 15 writes ÷.
write_file "$work/in" $'3\r\n2\r\n5\r\n15\r\n2\r\n6\r\n3\r\n'
LC_ALL=C reference_run
grep -aq $'\xe3' "$work/reference" && grep -aq $'\xf6' "$work/reference" ||
  fail "the reference report holds no E3h or F6h"
LC_ALL=C grep -aq $'[\x80-\xe2\xe4-\xf5\xf7-\xff]' "$work/reference" &&
  fail "the reference report holds a byte from 80h other than E3h and F6h"
lines=$(wc -l < "$work/reference")

# What a terminal shows of the report: its lines as they are, each line end
# CR LF, to which the terminal's own output processing adds a CR.
# The report's only bytes from 80h are π and ÷, whose UTF-8 forms are
# written out here.
sed 's/\r$/\r\r/' "$work/reference" > "$work/shown_as_bytes"
LC_ALL=C sed -e $'s/\xe3/\xcf\x80/g' -e $'s/\xf6/\xc3\xb7/g' "$work/shown_as_bytes" > "$work/shown_as_utf8"

# on_terminal ENVIRONMENT...: the program run on a terminal under env -i
# with the given locale variables, standard output the terminal; what the
# terminal showed in $work/terminal.
on_terminal() {
  printf -v command_line '%q ' env -i PATH="$PATH" "$@" "$program"
  command_line+="< $(printf %q "$work/in")"
  timeout -k 5 "$RUN_LIMIT" script -qec "$command_line" /dev/null < /dev/null > "$work/terminal" 2> "$work/script_err"
  expect_code "run on a terminal with $*" $? 0
}

# expect_shown EXPECTED WHAT: the terminal's last lines are EXPECTED's bytes.
expect_shown() {
  tail -n "$lines" "$work/terminal" > "$work/terminal.report"
  cmp -s "$work/terminal.report" "$1" || {
    diff <(od -c "$1") <(od -c "$work/terminal.report") | head -20 >&2
    fail "$2"
  }
}

# A name that says its character set is taken at its word, installed on
# this machine or not; an empty variable counts as unset.
rendered_cases=("LANG=$utf8_locale" "LANG=C LC_CTYPE=$utf8_locale" "LC_ALL=$utf8_locale"
  "LANG=xx_XX.UTF-8" "LC_ALL= LC_CTYPE=xx_XX.utf8@euro" "LC_ALL= LANG=$utf8_locale")
byte_cases=("LANG=C" "LANG=$utf8_locale LC_ALL=C" "" "LANG=POSIX" "LANG=xx_XX" "LC_CTYPE=xx_XX.ISO-8859-1")
for case in "${rendered_cases[@]}"; do
  read -ra variables <<< "$case"
  on_terminal "${variables[@]}"
  expect_shown "$work/shown_as_utf8" "with $case the terminal did not show the report as UTF-8"
  grep -q '  Base area>  4.0000π' "$work/terminal" || fail "with $case the terminal did not show 4.0000π"
  grep -q '÷          3' "$work/terminal" || fail "with $case the terminal did not show the ÷ line"
done
for case in "${byte_cases[@]}"; do
  read -ra variables <<< "$case"
  on_terminal "${variables[@]}"
  expect_shown "$work/shown_as_bytes" "with '$case' the terminal did not get the report's bytes"
done

# Under a UTF-8 locale, on a terminal, a report to a file or through a pipe
# is the bytes; the banner still shows on the terminal.
printf -v command_line '%q ' env -i PATH="$PATH" LANG="$utf8_locale" "$program"
file_run="$command_line< $(printf %q "$work/in") > $(printf %q "$work/out")"
pipe_run="$command_line< $(printf %q "$work/in") | cat > $(printf %q "$work/piped")"
timeout -k 5 "$RUN_LIMIT" script -qec "$file_run; $pipe_run" /dev/null < /dev/null > "$work/terminal" 2> "$work/script_err"
expect_code "runs to a file and a pipe on a terminal" $? 0
expect_file_bytes "$work/out" "$work/reference"
expect_file_bytes "$work/piped" "$work/reference"
[ "$(grep -ac "$BANNER_TITLE" "$work/terminal")" = 2 ] || fail "the terminal did not show both runs' banners"

# Standard error on the terminal, in a UTF-8 locale: a FILE named in UTF-8
# shows its name as written; a batch's byte E3h in a diagnostic shows as
# \xE3 while the report beside it shows π.
write_file "$work/caf"$'\xc3\xa9'"-batch.txt" $'3\r\n2\r\n5\r\n\xe3\r\n'
printf -v command_line '%q ' env -i PATH="$PATH" LANG="$utf8_locale" "$program"
missing_run="$command_line$(printf %q "$work/missing-caf"$'\xc3\xa9'".txt")"
batch_run="$command_line$(printf %q "$work/caf"$'\xc3\xa9'"-batch.txt")"
timeout -k 5 "$RUN_LIMIT" script -qec "$missing_run; $batch_run" /dev/null < /dev/null > "$work/terminal" 2> "$work/script_err"
expect_code "diagnostics on a terminal" $? 0
grep -aqF "stervolr: $work/missing-café.txt: No such file or directory" "$work/terminal" ||
  fail "the terminal did not show the file name as written: $(grep -a 'missing' "$work/terminal" | od -c | head -5)"
grep -aqF "stervolr: $work/café-batch.txt:4: '\xE3' is not an integer, so the batch ends here" "$work/terminal" ||
  fail "the terminal did not show the batch's byte as \\xE3: $(grep -a ':4:' "$work/terminal" | od -c | head -5)"
grep -q '  Base area>  4.0000π' "$work/terminal" || fail "the terminal did not show the report's π beside the diagnostic"
