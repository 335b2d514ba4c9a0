#!/usr/bin/env bash
# No console (a detached process) and no standard error either: "con"
# cannot be opened. The report has nothing yet, so the message is all of
# standard output.
set -u
source "$(dirname "$0")/windows_common.sh"

write_file "$work/in" $'0\r\n'
launch --console detached --stdin "$work/in" --stdout "$work/out" --stderr none
expect_code "console missing" $? 6
expect_file_text "$work/out" $'Runtime error 006 at 0000:0043.\r\n'
