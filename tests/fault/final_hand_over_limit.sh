#!/usr/bin/env bash
# A complete batch whose report is a little longer than a 512-byte limit:
# the first four blocks fill the limit exactly, and only the last block,
# handed over at the end, is refused. The batch is complete, but its report
# is not: the run ends with 101, not 0.
set -u
source "$(dirname "$0")/common.sh"

LIMIT=512
rectangular_volume_batch "$work/in" 2

run_bounded "$program" < "$work/in" > "$work/reference" 2> "$work/err"
expect_code "reference run" $? 0
size=$(stat -c %s "$work/reference")
[ "$size" -gt "$LIMIT" ] && [ "$size" -lt $((LIMIT + 128)) ] ||
  fail "reference report of $size bytes: the case needs 513 to 639"

(set -o posix; ulimit -f 1 && exec timeout -k 5 "$RUN_LIMIT" "$program") < "$work/in" > "$work/limited" 2> "$work/err"
expect_code "last block over the file-size limit" $? 101

head -c "$LIMIT" "$work/reference" > "$work/prefix"
expect_file_bytes "$work/limited" "$work/prefix"
