#!/usr/bin/env bash
# Standard input closed: the first command line cannot be read. The header
# is already buffered and reaches the report, then the message at the read
# of the command line.
set -u
source "$(dirname "$0")/common.sh"

run_bounded "$program" <&- > "$work/out" 2> "$work/err"
expect_code "standard input closed" $? 6
expect_file_text "$work/out" "$HEADER"$'Runtime error 006 at 0000:0139.\r\n'
