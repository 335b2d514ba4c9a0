#!/usr/bin/env bash
# A file-size limit of 512 bytes hit in the middle of a long report: the
# file holds exactly the report's first four blocks, the refused fifth
# block and the message are lost (the signal of the limit is ignored, the
# write fails), and the run ends with 101.
set -u
source "$(dirname "$0")/common.sh"

LIMIT=512
rectangular_volume_batch "$work/in" 20

run_bounded "$program" < "$work/in" > "$work/reference" 2> "$work/err"
expect_code "reference run" $? 0
size=$(stat -c %s "$work/reference")
[ "$size" -gt $((LIMIT + 128)) ] || fail "reference report of $size bytes is too short to hit the limit mid-report"

# In POSIX mode the shell counts the limit in 512-byte blocks.
(set -o posix; ulimit -f 1 && exec timeout -k 5 "$RUN_LIMIT" "$program") < "$work/in" > "$work/limited" 2> "$work/err"
expect_code "report over the file-size limit" $? 101

head -c "$LIMIT" "$work/reference" > "$work/prefix"
expect_file_bytes "$work/limited" "$work/prefix"
