#!/usr/bin/env bash
# A file-size limit of 512 bytes (the signal of the limit is ignored, the
# write fails): the file holds exactly the report's first four blocks, the
# refused block and everything after it are lost, and the run ends with
# 101, a row for each place the limit is hit:
#  - in the middle of a long report (20 commands): the fifth block is
#    refused, and the message is lost with it;
#  - at the end of a complete batch a little longer than the limit (2
#    commands, 513 to 639 bytes): only the last block, handed over at the
#    end, is refused. The batch is complete, but its report is not: 101,
#    not 0.
set -u
source "$(dirname "$0")/common.sh"

LIMIT=512

# ROW: name, commands, smallest and largest report size in bytes.
ROWS=(
  "mid_report 20 $((LIMIT + 129)) 1000000"
  "last_block_at_the_end 2 $((LIMIT + 1)) $((LIMIT + 127))"
)

for row in "${ROWS[@]}"; do
  read -r name commands smallest largest <<< "$row"
  rectangular_volume_batch "$work/in" "$commands"
  reference_run
  size=$(stat -c %s "$work/reference")
  [ "$size" -ge "$smallest" ] && [ "$size" -le "$largest" ] ||
    fail "$name: reference report of $size bytes: the case needs $smallest to $largest"

  run_over_file_size_limit
  expect_code "$name: report over the file-size limit" $? 101

  head -c "$LIMIT" "$work/reference" > "$work/prefix"
  expect_file_bytes "$work/limited" "$work/prefix"
done
