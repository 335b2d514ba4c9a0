#!/usr/bin/env bash
# SIGINT while the program waits for its first command on a pipe that stays
# open and never sends: taken every time, in each of many runs, ending the
# run with 255 and the header, still buffered, on standard output. An
# interrupt that slipped in between the program's look for one and its wait
# would leave it waiting for input that never comes.
set -u
source "$(dirname "$0")/common.sh"

TRIES=50

mkfifo "$work/fifo"
# Held open for reading and writing: the program never sees the end.
exec 3<> "$work/fifo"
for ((try = 1; try <= TRIES; try++)); do
  # A background job of a script starts with the interrupt ignored, which
  # the program keeps; give it the default handling a terminal job has.
  env --default-signal=INT "$program" < "$work/fifo" > "$work/out" 2> "$work/err" 3>&- &
  pid=$!
  started=("$pid")
  wait_blocked_in_read "$pid"
  kill -INT "$pid"
  wait_ended "$pid"
  wait "$pid"
  code=$?
  started=()
  expect_code "SIGINT while waiting, try $try of $TRIES" "$code" 255
  expect_file_text "$work/out" "$HEADER"
done
