#!/usr/bin/env bash
# No controlling terminal (a new session): the banner goes to standard
# error, a line at a time, and never into the report.
set -u
source "$(dirname "$0")/common.sh"

# One command, so that the batch has nothing to be told about.
write_file "$work/in" $'6\r\n1\r\n12\r\n'
reference_run
run_bounded setsid -w "$program" < "$work/in" > "$work/out" 2> "$work/err"
expect_code "run without a terminal" $? 0
expect_file_bytes "$work/out" "$work/reference"

lines=$(tr -cd '\n' < "$work/err" | wc -c)
[ "$lines" = 6 ] || fail "standard error holds $lines lines, expected the 6 banner lines"
[ "$(tr -cd '\r' < "$work/err" | wc -c)" = 6 ] || fail "banner lines do not end with CR LF"
head -n 1 "$work/err" > "$work/first"
expect_file_text "$work/first" "$BANNER_RULE"$'\r\n'
sed -n 2p "$work/err" > "$work/second"
expect_file_text "$work/second" "$BANNER_TITLE"$'\r\n'
tail -n 1 "$work/err" > "$work/last"
expect_file_text "$work/last" "$BANNER_RULE"$'\r\n'
