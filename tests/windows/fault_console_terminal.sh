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

# type_keys PAUSE KEYS...: each piece typed after PAUSE seconds, the first
# after the program has had time to start; then time for it to answer.
type_keys() {
  local pause=$1 key
  shift
  sleep 2
  for key in "$@"; do
    printf '%b' "$key"
    sleep "$pause"
  done
  sleep 2
}

# on_terminal COMMAND-LINE: run under script(1); what the terminal showed
# in $work/terminal, the exit code in $work/code.
on_terminal() {
  printf '%s; echo $? > %q' "$1" "$work/code" > "$work/command"
  timeout -k 5 "$RUN_LIMIT" script -qec "$(cat "$work/command")" /dev/null > "$work/terminal" 2> "$work/script_err"
}

write_file "$work/in" $'3\r\n2\r\n5\r\n'
interrupted_reference
tr -d '\r' < "$work/reference" > "$work/reference.lines"

# 3, 2, 5, each with Enter, then Ctrl-Z and Enter.
type_keys 0.5 '3\r' '2\r' '5\r' '\x1a\r' |
  on_terminal "$(printf %q "$program") 2> $(printf %q "$work/err")"
[ -f "$work/code" ] || fail "the run on the console did not end"
expect_code "batch typed at the console" "$(cat "$work/code")" 0
[ ! -s "$work/err" ] || fail "standard error is not empty: $(head -c 200 "$work/err")"
tr -d '\r' < "$work/terminal" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' > "$work/terminal.lines"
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
