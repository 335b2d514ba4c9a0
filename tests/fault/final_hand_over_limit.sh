#!/usr/bin/env bash
# A complete batch whose report is a little longer than a 512-byte limit:
# the first four blocks fill the limit exactly, and only the last block,
# handed over at the end, is refused. The batch is complete, but its report
# is not: the run ends with 101, not 0.
set -u
source "$(dirname "$0")/common.sh"

LIMIT=512
rectangular_volume_batch "$work/in" 2

reference_run
size=$(stat -c %s "$work/reference")
[ "$size" -gt "$LIMIT" ] && [ "$size" -lt $((LIMIT + 128)) ] ||
  fail "reference report of $size bytes: the case needs 513 to 639"

run_over_file_size_limit
expect_code "last block over the file-size limit" $? 101

head -c "$LIMIT" "$work/reference" > "$work/prefix"
expect_file_bytes "$work/limited" "$work/prefix"
