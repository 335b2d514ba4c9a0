#!/usr/bin/env bash
# What the program leaves of its input for whoever reads it next: the
# bytes behind the 128-byte block in which the batch ended, as reads of
# 128 bytes leave them. A file read ahead is given back what the program
# never reached; a pipe is never read past that block.
set -u
source "$(dirname "$0")/common.sh"

# The batch ends at code 12 within its first 128 bytes; 1,000 bytes of
# other text follow (the next batch, for a second program).
batch=$'8\r\n3\r\n2\r\n1\r\n12\r\n'
rest=$(printf 'line %03d of what follows\r\n' $(seq 1 40))
write_file "$work/in" "$batch$rest"
write_file "$work/expected" "$(tail -c +129 "$work/in")"

# A file: both read from one open file, one after the other.
run_bounded bash -c '"$1" > /dev/null 2> /dev/null; cat' _ "$program" < "$work/in" > "$work/after_file"
expect_file_bytes "$work/after_file" "$work/expected"

# A pipe: cat hands all of it over in one write, so the program's first
# read finds it all there.
cat "$work/in" | run_bounded bash -c '"$1" > /dev/null 2> /dev/null; cat' _ "$program" > "$work/after_pipe"
expect_file_bytes "$work/after_pipe" "$work/expected"
