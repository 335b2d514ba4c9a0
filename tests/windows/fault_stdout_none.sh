#!/usr/bin/env bash
# Started with no standard output handle at all (a Windows program can
# start another so): the first block handed over is refused as an invalid
# handle, and the run ends with 6.
set -u
source "$(dirname "$0")/windows_common.sh"

write_file "$work/in" $'8\r\n3\r\n2\r\n1\r\n'
launch --stdin "$work/in" --stdout none --stderr "$work/err"
expect_code "no standard output" $? 6
