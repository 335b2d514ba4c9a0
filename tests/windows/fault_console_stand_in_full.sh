#!/usr/bin/env bash
# No console, and standard error a pipe: the banner and the diagnostics
# there are for a screen. On a pipe that is full and that nobody reads they
# are dropped without waiting, and the run ends with the report and the
# exit code of a run with a console; on a pipe that is read, every line of
# them arrives.
set -u
source "$(dirname "$0")/windows_common.sh"

# A command code outside 1 to 16 gets a diagnostic after the banner.
write_file "$work/in" $'0\r\n6\r\n1\r\n12\r\n'
reference_run
launch --console detached --stdin "$work/in" --stdout "$work/out" --stderr full-pipe
expect_code "detached run on a full pipe" $? 0
expect_file_bytes "$work/out" "$work/reference"

launch --console detached --stdin "$work/in" --stdout "$work/out" --stderr read-pipe 2> "$work/err"
expect_code "detached run on a pipe that is read" $? 0
expect_file_bytes "$work/out" "$work/reference"
head -n 2 "$work/err" > "$work/first"
expect_file_text "$work/first" "$BANNER_RULE"$'\r\n'"$BANNER_TITLE"$'\r\n'
grep -q "^stervolr: line 1: code 0 is outside 1 to 16" "$work/err" || fail "the diagnostic never arrived: $(head -c 400 "$work/err")"
[ "$(tr -cd '\n' < "$work/err" | wc -c)" = 7 ] || fail "standard error holds $(tr -cd '\n' < "$work/err" | wc -c) lines, expected the 6 banner lines and the diagnostic"
