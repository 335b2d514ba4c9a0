#!/usr/bin/env bash
# The report on a terminal whose locale reads UTF-8 shows code page 437's
# characters: the byte E3h as π (U+03C0), F6h as ÷ (U+00F7); every other
# byte, the line ends among them, and the lines themselves stay as they
# are. In a locale of another character set the terminal gets the bytes.
# A file or a pipe gets the bytes in every locale.
set -u
source "$(dirname "$0")/common.sh"

command -v script > /dev/null || fail "script(1) is needed to give the program a terminal"
command -v iconv > /dev/null || fail "iconv(1) is needed to convert the expected report"

# A UTF-8 locale of this machine: C.UTF-8 on Debian, else the first one.
utf8_locale=$(locale -a 2> /dev/null | grep -ixE 'c\.utf-?8' | head -1)
[ -n "$utf8_locale" ] || utf8_locale=$(locale -a 2> /dev/null | grep -iE '\.utf-?8$' | head -1)
[ -n "$utf8_locale" ] || fail "no UTF-8 locale on this machine (locale -a)"

# Code 3 writes π, code 15 writes ÷.
write_file "$work/in" $'3\r\n2\r\n5\r\n15\r\n2\r\n6\r\n3\r\n'
LC_ALL=C reference_run
grep -aq $'\xe3' "$work/reference" && grep -aq $'\xf6' "$work/reference" ||
  fail "the reference report holds no E3h or F6h"
lines=$(wc -l < "$work/reference")

# What a terminal shows of the report: its lines as they are, each line end
# CR LF, to which the terminal's own output processing adds a CR.
sed 's/\r$/\r\r/' "$work/reference" > "$work/shown_as_bytes"
iconv -f CP437 -t UTF-8 "$work/shown_as_bytes" > "$work/shown_as_utf8"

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

rendered_cases=("LANG=$utf8_locale" "LANG=C LC_CTYPE=$utf8_locale" "LC_ALL=$utf8_locale")
byte_cases=("LANG=C" "LANG=$utf8_locale LC_ALL=C" "")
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
