#!/usr/bin/env bash
# A console typed at, which wine makes of a terminal (script(1) gives one):
#  - "con" is that console: with standard input and output on it and
#    standard error a file, the banner shows on the console and standard
#    error stays empty; the console's Enter ends each line (CR LF), and
#    Ctrl-Z Enter at the start of a line ends the batch with exit code 0;
#  - Ctrl-C typed while the program waits for the next line ends the run
#    with 255, the report so far kept (standard output a file here).
set -u
source "$(dirname "$0")/windows_common.sh"
export LC_ALL=C

command -v script > /dev/null || fail "script(1) is needed to give the program a terminal"

# console_lines: what the terminal showed, as lines without the terminal's
# control sequences.
console_lines() {
  tr -d '\r' < "$work/terminal" 2> /dev/null | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g'
}

# banner_shown: the console has shown the whole banner, so the program is
# running and its Ctrl-C handler is in place (it is set before the banner).
banner_shown() {
  [ "$(console_lines | grep -c -- "$BANNER_RULE")" -ge 2 ]
}

# type_keys PAUSE KEYS...: each piece typed after PAUSE seconds, the first
# once the banner is on the console (a loaded machine may take seconds to
# start wine, and a Ctrl-C before the handler would end wine itself); then
# time for the program to answer.
type_keys() {
  local pause=$1 key deadline=$((SECONDS + RUN_LIMIT))
  shift
  until banner_shown || [ "$SECONDS" -ge "$deadline" ]; do
    sleep 0.1
  done
  sleep "$pause"
  for key in "$@"; do
    printf '%b' "$key"
    sleep "$pause"
  done
  sleep 2
}

# on_terminal COMMAND-LINE: run under script(1); what the terminal showed
# in $work/terminal, the exit code in $work/code. The bound leaves
# type_keys its wait for the start and its typing. The shell keeps a
# handler for the terminal's interrupt (the program starts with the default
# one), so that it outlives a Ctrl-C and records the exit code.
on_terminal() {
  printf 'trap : INT; %s; echo $? > %q' "$1" "$work/code" > "$work/command"
  timeout -k 5 $((2 * RUN_LIMIT)) script -qec "$(cat "$work/command")" /dev/null > "$work/terminal" 2> "$work/script_err"
}

write_file "$work/in" $'3\r\n2\r\n5\r\n'
interrupted_reference
tr -d '\r' < "$work/reference" > "$work/reference.lines"

# 3, 2, 5, each with Enter, then Ctrl-Z and Enter.
type_keys 0.5 '3\r' '2\r' '5\r' '\x1a\r' |
  on_terminal "$(printf %q "$program") 2> $(printf %q "$work/err")"
[ -f "$work/code" ] || fail "the run on the console did not end"
expect_code "batch typed at the console" "$(cat "$work/code")" 0
# Nothing of the banner on standard error. wine's console hands Ctrl-Z
# Enter over as an empty line before the end of the data, which the
# diagnostics tell there: no other line may be on it.
grep -qv '^stervolr: line 4: the line is empty, so the batch ends here' "$work/err" &&
  fail "standard error holds more than a diagnostic: $(head -c 200 "$work/err")"
console_lines > "$work/terminal.lines"
grep -q "$BANNER_TITLE" "$work/terminal.lines" || fail "the banner did not reach the console"
[ "$(grep -c -- "$BANNER_RULE" "$work/terminal.lines")" = 2 ] || fail "the console did not show both banner rules"
grep -q '  Surface area> 87.9646' "$work/terminal.lines" || fail "the console did not show the cylinder's report"
grep -q '\*\* Batch completed. \*\*' "$work/terminal.lines" || fail "the console did not show the completion lines"

# 3, 2, 5, each with Enter, then Ctrl-C while it waits for the next line.
rm -f "$work/code"
type_keys 1 '3\r' '2\r' '5\r' '\x03' |
  on_terminal "$(printf %q "$program") > $(printf %q "$work/out") 2> $(printf %q "$work/err")"
[ -f "$work/code" ] || fail "the run interrupted at the console did not end"
expect_code "Ctrl-C at the console" "$(cat "$work/code")" 255
expect_no_message "$work/out"
expect_file_bytes "$work/out" "$work/expected"
