#!/usr/bin/env bash
# Standard input a directory: its read is refused as access denied (5) at
# the read of the first command line.
set -u
source "$(dirname "$0")/common.sh"

mkdir "$work/batch.d"
run_bounded "$program" < "$work/batch.d" > "$work/out" 2> "$work/err"
expect_code "standard input a directory" $? 5
expect_file_text "$work/out" "$HEADER"$'Runtime error 005 at 0000:0139.\r\n'
