#!/usr/bin/env bash
# Standard output on /dev/full: a device, so the first report line is handed
# over at its line end, the write is refused (no space) and the run ends
# with 101.
set -u
source "$(dirname "$0")/common.sh"

write_file "$work/in" $'8\r\n3\r\n2\r\n1\r\n'
run_bounded "$program" < "$work/in" > /dev/full 2> "$work/err"
expect_code "report on /dev/full" $? 101
