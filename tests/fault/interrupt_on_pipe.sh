#!/usr/bin/env bash
# SIGINT, and SIGQUIT (the same user interrupt), while the program waits
# for more input on a pipe that stays open: exit 255, no message, and the
# report so far, still buffered, reaches standard output: everything a
# complete run writes but its completion lines.
set -u
source "$(dirname "$0")/common.sh"

commands=$'0\r\n8\r\n3\r\n2\r\n1\r\n17\r\n'
write_file "$work/in" "$commands"
interrupted_reference

for signal in INT QUIT; do
  mkfifo "$work/fifo.$signal"
  # Held open for reading and writing: the program never sees the end.
  exec 3<> "$work/fifo.$signal"
  printf '%s' "$commands" >&3
  # A background job of a script starts with the interrupt ignored, which
  # the program keeps; give it the default handling a terminal job has.
  env --default-signal=INT,QUIT "$program" < "$work/fifo.$signal" > "$work/out.$signal" 2> "$work/err" &
  pid=$!
  started+=("$pid")
  wait_blocked_in_read "$pid"
  kill "-$signal" "$pid"
  wait_ended "$pid"
  wait "$pid"
  code=$?
  exec 3>&-
  expect_code "SIG$signal while waiting on the pipe" "$code" 255
  expect_no_message "$work/out.$signal"
  expect_file_bytes "$work/out.$signal" "$work/expected"
done
