#!/usr/bin/env bash
# The report on a console shows code page 437's characters whatever the
# console's code page: π (E3h) and ÷ (F6h) reach the console as the
# characters U+03C0 and U+00F7 under code pages 437, 850, 1252 and 65001
# alike (wine shows its console on a terminal, here one of script(1), in
# the locale's UTF-8). The same run with standard output a file writes the
# report's bytes. Standard error on the console is the ANSI code page's
# text: a FILE named "café.txt" shows as written, not as code page 437's
# characters for its bytes.
set -u
source "$(dirname "$0")/windows_common.sh"
export LC_ALL=C.UTF-8

command -v script > /dev/null || fail "script(1) is needed to give the program a terminal"

# Code 3 writes π, code 15 writes ÷.
write_file "$work/in" $'3\r\n2\r\n5\r\n15\r\n2\r\n6\r\n3\r\n'
reference_run

# on_console CODE-PAGE LAUNCH-OPTION...: the program started by launch.exe
# on the console of a terminal, the console's output code page set first;
# what the terminal showed, control sequences left out, in $work/terminal.
on_console() {
  local code_page=$1
  shift
  printf -v command_line '%q ' "$launcher" --code-page "$code_page" --stdin "$work/in" "$@" "$exe"
  timeout -k 5 $((2 * RUN_LIMIT)) script -qec "$command_line" /dev/null < /dev/null 2> "$work/script_err" |
    tr -d '\r' | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' > "$work/terminal"
  expect_code "the program on a console with code page $code_page" "${PIPESTATUS[0]}" 0
}

for code_page in 437 850 1252 65001; do
  on_console "$code_page"
  grep -q '  Base area>  4.0000π$' "$work/terminal" || fail "code page $code_page: the console did not show 4.0000π"
  grep -q '^In terms of π:$' "$work/terminal" || fail "code page $code_page: the console did not show the π heading"
  grep -q '^÷          3$' "$work/terminal" || fail "code page $code_page: the console did not show the ÷ line"
done

# Standard output a file, the console's code page 850: the bytes.
on_console 850 --stdout "$work/out"
expect_file_bytes "$work/out" "$work/reference"
grep -q "$BANNER_TITLE" "$work/terminal" || fail "the banner did not reach the console"

# A FILE that is not there, its name with an é, on the console of code page
# 850: the diagnostic shows the name as written.
printf -v command_line '%q ' "$launcher" --code-page 850 --stdin "$work/in" "$exe" "$work/café.txt"
timeout -k 5 $((2 * RUN_LIMIT)) script -qec "$command_line" /dev/null < /dev/null 2> "$work/script_err" |
  tr -d '\r' | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' > "$work/terminal"
expect_code "a FILE that is not there, on a console" "${PIPESTATUS[0]}" 2
grep -q 'café\.txt: ' "$work/terminal" ||
  fail "the console did not show the FILE's name as written: $(grep -a 'stervolr:' "$work/terminal" | od -c | head -5)"
