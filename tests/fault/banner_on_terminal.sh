#!/usr/bin/env bash
# With a controlling terminal the banner reaches the terminal, even with
# standard output and standard error redirected, and neither file gets it.
set -u
source "$(dirname "$0")/common.sh"

command -v script > /dev/null || fail "script(1) is needed to give the program a terminal"
# One command, so that the batch has nothing to be told about.
write_file "$work/in" $'6\r\n1\r\n12\r\n'
reference_run
printf '%q ' "$program" > "$work/command"
command_line="$(cat "$work/command")< $(printf %q "$work/in") > $(printf %q "$work/out") 2> $(printf %q "$work/err")"

# script copies what reaches the terminal to its own standard output.
timeout -k 5 "$RUN_LIMIT" script -qec "$command_line" /dev/null < /dev/null > "$work/terminal" 2> "$work/script_err"
expect_code "run on a terminal" $? 0

expect_file_bytes "$work/out" "$work/reference"
[ ! -s "$work/err" ] || fail "standard error is not empty: $(head -c 200 "$work/err")"
grep -aq "$BANNER_TITLE" "$work/terminal" || fail "the banner title did not reach the terminal"
[ "$(grep -ac -- "$BANNER_RULE" "$work/terminal")" = 2 ] || fail "the terminal did not show both banner rules"
