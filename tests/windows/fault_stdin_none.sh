#!/usr/bin/env bash
# Started with no standard input handle: the first command line cannot be
# read. The header is already buffered and reaches the report, then the
# message at the read of the command line.
set -u
source "$(dirname "$0")/windows_common.sh"

launch --stdin none --stdout "$work/out" --stderr "$work/err"
expect_code "no standard input" $? 6
expect_file_text "$work/out" "$HEADER"$'Runtime error 006 at 0000:0139.\r\n'
