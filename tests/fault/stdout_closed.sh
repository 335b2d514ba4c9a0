#!/usr/bin/env bash
# Standard output closed: the first block handed over is refused as an
# invalid handle, and the run ends with 6. Nothing the program opens itself
# may take the place of the closed standard output.
set -u
source "$(dirname "$0")/common.sh"

write_file "$work/in" ''
run_bounded "$program" < "$work/in" >&- 2> "$work/err"
expect_code "standard output closed" $? 6
