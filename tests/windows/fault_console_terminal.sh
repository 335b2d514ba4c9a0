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

# Each run gets a screen file of its own, made by script(1) as the run
# starts, so that a wait never takes what an earlier run showed for this
# one.
screen=

# console_lines: what the terminal showed, as lines without the terminal's
# control sequences.
console_lines() {
  [ -f "$screen" ] || return 0
  tr -d '\r' < "$screen" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g'
}

# banner_shown: the console has shown the whole banner, so the program is
# running and its Ctrl-C handler is in place (it is set before the banner).
banner_shown() {
  [ "$(console_lines | grep -c -- "$BANNER_RULE")" -ge 2 ]
}

# console_raw: wine's console has taken the terminal (it turns off the
# terminal's line editing), so typed keys go to the console from here on.
console_raw() {
  [ -s "$work/tty" ] && stty -F "$(cat "$work/tty")" -a 2> /dev/null | grep -q -- '-icanon'
}

# report_handed_over: the report's first block is in $work/out, so the
# program has run the command typed and waits for the next line.
report_handed_over() {
  [ "$(stat -c %s "$work/out" 2> /dev/null || echo 0)" -ge 128 ]
}

# wait_for TEST: until TEST holds; a loaded machine may take seconds to
# start wine, and a key typed too early would reach wine, not the program.
# At the bound the keys go anyway, and the checks after the run tell.
wait_for() {
  local deadline=$((SECONDS + RUN_LIMIT))
  until "$1" || [ "$SECONDS" -ge "$deadline" ]; do
    sleep 0.1
  done
}

# type_keys PAUSE KEYS...: each piece typed after PAUSE seconds.
type_keys() {
  local pause=$1 key
  shift
  for key in "$@"; do
    sleep "$pause"
    printf '%b' "$key"
  done
}

# on_terminal COMMAND-LINE: run under script(1); what the terminal showed
# in $screen, the terminal's name in $work/tty, the exit code in
# $work/code. The bound leaves the typing its waits. The shell keeps a
# handler for the terminal's interrupt (the program starts with the default
# one), so that it outlives a Ctrl-C and records the exit code.
on_terminal() {
  printf 'trap : INT; tty > %q; %s; echo $? > %q' "$work/tty" "$1" "$work/code" > "$work/command"
  timeout -k 5 $((3 * RUN_LIMIT)) script -qec "$(cat "$work/command")" /dev/null > "$screen" 2> "$work/script_err"
}

write_file "$work/in" $'3\r\n2\r\n5\r\n'
interrupted_reference
tr -d '\r' < "$work/reference" > "$work/reference.lines"

# 3, 2, 5, each with Enter, then Ctrl-Z and Enter, once the banner shows.
screen=$work/terminal.typed
{
  wait_for banner_shown
  type_keys 0.5 '3\r' '2\r' '5\r' '\x1a\r'
  sleep 2
} | on_terminal "$(printf %q "$program") 2> $(printf %q "$work/err")"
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
# With standard output a file, wine's console shows nothing on the
# terminal: the console taking the terminal and the report's first block
# tell when to type.
screen=$work/terminal.interrupted
rm -f "$work/tty" "$work/code"
{
  wait_for console_raw
  type_keys 0.5 '3\r' '2\r' '5\r'
  wait_for report_handed_over
  type_keys 1 '\x03'
  sleep 2
} | on_terminal "$(printf %q "$program") > $(printf %q "$work/out") 2> $(printf %q "$work/err")"
[ -f "$work/code" ] || fail "the run interrupted at the console did not end"
expect_code "Ctrl-C at the console" "$(cat "$work/code")" 255
expect_no_message "$work/out"
expect_file_bytes "$work/out" "$work/expected"
