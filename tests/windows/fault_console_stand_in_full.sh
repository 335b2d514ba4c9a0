#!/usr/bin/env bash
# No console, and standard error a pipe that is full and that nobody reads:
# the banner and the diagnostics there are for a screen, dropped without
# waiting, and the run ends with the report and the exit code of a run
# with a console.
set -u
source "$(dirname "$0")/windows_common.sh"

# A command code outside 1 to 16 gets a diagnostic after the banner.
write_file "$work/in" $'0\r\n6\r\n1\r\n12\r\n'
reference_run
launch --console detached --stdin "$work/in" --stdout "$work/out" --stderr full-pipe
expect_code "detached run on a full pipe" $? 0
expect_file_bytes "$work/out" "$work/reference"
