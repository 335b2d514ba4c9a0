#!/usr/bin/env bash
# A reader that leaves after 100 bytes: the next write meets a closed pipe
# and is refused (160); the program is not killed by the signal (141), and
# says nothing of it: a filter whose reader has gone has no one to tell.
set -u
source "$(dirname "$0")/common.sh"

# Far more report than a pipe holds, so writes are still pending when the
# reader leaves.
rectangular_volume_batch "$work/in" 2000
run_bounded "$program" < "$work/in" 2> "$work/err" | head -c 100 > "$work/out"
codes=("${PIPESTATUS[@]}")
expect_code "report into a pipe closed early" "${codes[0]}" 160
[ "$(stat -c %s "$work/out")" = 100 ] || fail "the reader got $(stat -c %s "$work/out") bytes, not 100"
grep -aq 'run-time error' "$work/err" && fail "a reader that left is told on standard error: $(grep -a 'run-time error' "$work/err")"
exit 0
