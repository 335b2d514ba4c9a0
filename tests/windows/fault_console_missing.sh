#!/usr/bin/env bash
# No console (a detached process) and no standard error either: the
# console's stand-in is a screen nobody looks at, and the report and the
# exit code are those of a run with a console.
set -u
source "$(dirname "$0")/windows_common.sh"

write_file "$work/in" $'0\r\n'
launch --console detached --stdin "$work/in" --stdout "$work/out" --stderr none
expect_code "console missing" $? 0
expect_file_text "$work/out" "$HEADER$COMPLETION"
