#!/usr/bin/env bash
# Standard output a pipe set non-blocking, its reader slow: the report is far
# longer than the pipe holds, so the program meets a full pipe again and
# again. It waits for room each time, never takes the full pipe for a
# failure, and the reader receives the whole report byte for byte.
set -u
source "$(dirname "$0")/common.sh"

PIECE=1500
O_NONBLOCK=04000

# About 116 KB of report: far more than the 64 KB a pipe holds.
rectangular_volume_batch "$work/in" 600
reference_run

# slow_reader: standard input in pieces of PIECE bytes with a pause after
# each, appended to $work/out, once $work/go exists.
slow_reader() {
  local size=0 previous
  while [ ! -e "$work/go" ]; do sleep 0.01; done
  : > "$work/out"
  while :; do
    previous=$size
    head -c "$PIECE" >> "$work/out" || return 1
    size=$(stat -c %s "$work/out")
    [ $((size - previous)) = "$PIECE" ] || return 0  # a short piece: the end
    sleep 0.005
  done
}

mkfifo "$work/fifo"
slow_reader < "$work/fifo" &
reader=$!
started+=("$reader")
exec 4> "$work/fifo"
# O_NONBLOCK belongs to the open pipe, which the program's standard output
# shares: dd without of= sets its oflag on its own standard output.
dd if=/dev/null count=0 oflag=nonblock status=none >&4 || fail "dd cannot set the pipe non-blocking"
"$program" < "$work/in" >&4 2> "$work/err" 4>&- &
pid=$!
started+=("$pid")
exec 4>&-

# Nothing read yet: the pipe fills and the program waits for room.
wait_blocked_in_write "$pid"
flags=$(sed -n 's/^flags:[[:space:]]*//p' "/proc/$pid/fdinfo/1")
(( 8#$flags & O_NONBLOCK )) || fail "standard output is not non-blocking (flags $flags)"

touch "$work/go"
wait_ended "$pid"
wait "$pid"
expect_code "report into a slow non-blocking pipe" $? 0
wait "$reader" || fail "the reader failed"
expect_file_bytes "$work/out" "$work/reference"
