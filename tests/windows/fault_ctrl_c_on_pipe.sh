#!/usr/bin/env bash
# Ctrl-C while the program waits for more input on a pipe that stays open
# (a Windows pipe, made by launch.exe): wine hands SIGINT to the program as
# the console's CTRL_C_EVENT. Exit 255, no message, and the report so far,
# still buffered, reaches standard output: everything a complete run
# writes but its completion lines.
set -u
source "$(dirname "$0")/windows_common.sh"

commands=$'0\r\n8\r\n3\r\n2\r\n1\r\n17\r\n'
write_file "$work/in" "$commands"
interrupted_reference

launch_marked --stdin-text "$commands" --stdout "$work/out" --stderr "$work/err"
pid=$(marked_pid) || exit 1
# Past the banner the program soon waits on the open pipe.
sleep 0.5
kill -INT "$pid"
wait_ended "$launcher_pid"
wait "$launcher_pid"
expect_code "Ctrl-C while waiting on a pipe" $? 255
expect_no_message "$work/out"
expect_file_bytes "$work/out" "$work/expected"
