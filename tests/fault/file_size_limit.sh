#!/usr/bin/env bash
# A file-size limit of 512 bytes hit in the middle of a long report: the
# file holds exactly the report's first four blocks, the refused fifth
# block and the message are lost (the signal of the limit is ignored, the
# write fails), and the run ends with 101.
set -u
source "$(dirname "$0")/common.sh"

LIMIT=512
rectangular_volume_batch "$work/in" 20

reference_run
size=$(stat -c %s "$work/reference")
[ "$size" -gt $((LIMIT + 128)) ] || fail "reference report of $size bytes is too short to hit the limit mid-report"

run_over_file_size_limit
expect_code "report over the file-size limit" $? 101

head -c "$LIMIT" "$work/reference" > "$work/prefix"
expect_file_bytes "$work/limited" "$work/prefix"
