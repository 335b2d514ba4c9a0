#!/usr/bin/env bash
# SIGINT while the program writes its report into a pipe that is never
# read: each of many runs ends with 255 and no message, whether the signal
# comes while the program still computes, as the pipe fills, or while it
# waits for room. An interrupt that slipped in between the program's look
# for one and a write that then waits for room would leave it waiting for
# ever.
set -u
source "$(dirname "$0")/common.sh"

TRIES=50

# 400 commands: 77,600 bytes of report, more than a pipe holds.
rectangular_volume_batch "$work/in" 400
reference_run

# wait_started PID: until the process has written its first bytes (the
# banner), so its handlers are in place.
wait_started() {
  local pid=$1 deadline=$((SECONDS + RUN_LIMIT)) written
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -d "/proc/$pid" ] || fail "process $pid ended before it wrote anything"
    written=$(sed -n 's/^wchar: //p' "/proc/$pid/io" 2> /dev/null)
    [ "${written:-0}" -gt 0 ] && return 0
    sleep 0.001
  done
  fail "process $pid never wrote anything"
}

for ((try = 1; try <= TRIES; try++)); do
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  # Held open for reading and writing: the program never finds its reader
  # gone, and nothing is ever read while it runs.
  exec 3<> "$work/fifo"
  # A background job of a script starts with the interrupt ignored, which
  # the program keeps; give it the default handling a terminal job has.
  env --default-signal=INT "$program" < "$work/in" > "$work/fifo" 2> "$work/err" 3>&- &
  pid=$!
  started=("$pid")
  # Every other try once it waits for room; the others at a moment of
  # their own, from its first write on.
  if ((try % 2 == 0)); then
    wait_blocked_in_write "$pid"
  else
    wait_started "$pid"
    sleep "0.00$((try % 10))"
  fi
  kill -INT "$pid"
  wait_ended "$pid"
  wait "$pid"
  code=$?
  started=()
  # What the pipe took: a part of the report, never the message.
  dd if=/dev/fd/3 iflag=nonblock bs=65536 count=2 status=none > "$work/out" 2> /dev/null
  exec 3>&-
  expect_code "SIGINT while writing into a full pipe, try $try of $TRIES" "$code" 255
  expect_no_message "$work/out"
  cmp -s "$work/out" <(head -c "$(stat -c %s "$work/out")" "$work/reference") ||
    fail "try $try: the pipe holds what is not the start of the report"
done
