#!/usr/bin/env bash
# Started in a process group of its own, as `start /b` and services start a
# program, Ctrl-C is ignored from the start: it stays so. Ctrl-C while the
# program waits on its pipe changes nothing, and the batch runs to its
# normal end once the pipe is closed.
set -u
source "$(dirname "$0")/windows_common.sh"

commands=$'0\r\n8\r\n3\r\n2\r\n1\r\n17\r\n'
write_file "$work/in" "$commands"
reference_run

launch_marked --group --stdin-text "$commands" --close-input-after 4000 --stdout "$work/out" --stderr "$work/err"
pid=$(marked_pid) || exit 1
sleep 0.5
kill -INT "$pid"
wait_ended "$launcher_pid"
wait "$launcher_pid"
expect_code "after an ignored Ctrl-C" $? 0
expect_file_bytes "$work/out" "$work/reference"
