#!/usr/bin/env bash
# No terminal and standard error closed: the console cannot be opened. The
# report has nothing yet, so the message is all of standard output.
set -u
source "$(dirname "$0")/common.sh"

write_file "$work/in" $'0\r\n'
run_bounded setsid -w "$program" < "$work/in" > "$work/out" 2>&-
expect_code "console unavailable" $? 6
expect_file_text "$work/out" $'Runtime error 006 at 0000:0043.\r\n'
