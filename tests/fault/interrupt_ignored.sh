#!/usr/bin/env bash
# Started with the interrupt ignored (a background job of a script, or
# `trap '' INT`), the program keeps it ignored: SIGINT while it waits on an
# open pipe changes nothing, and the batch runs to its normal end once the
# pipe is closed.
set -u
source "$(dirname "$0")/common.sh"

commands=$'8\r\n3\r\n2\r\n1\r\n'
write_file "$work/in" "$commands"
reference_run

mkfifo "$work/fifo"
exec 3<> "$work/fifo"
printf '%s' "$commands" >&3
(exec 3>&-; trap '' INT QUIT; exec "$program" < "$work/fifo" > "$work/out" 2> "$work/err") &
pid=$!
started+=("$pid")
wait_blocked_in_read "$pid"
kill -INT "$pid"
kill -QUIT "$pid"
sleep 0.2
kill -0 "$pid" 2> /dev/null || fail "the ignored interrupt ended the program"
exec 3>&-
wait_ended "$pid"
wait "$pid"
expect_code "after an ignored interrupt" $? 0
expect_file_bytes "$work/out" "$work/reference"
