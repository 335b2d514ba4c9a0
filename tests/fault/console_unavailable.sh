#!/usr/bin/env bash
# No terminal: standard error stands in for the console, and it is only a
# screen. Closed, full, refusing, or a pipe that nobody reads, it loses the
# banner and the diagnostics, never waits, and leaves the report and the
# exit code those of a run that shows nothing (--quiet).
set -u
source "$(dirname "$0")/common.sh"

# A code passed over, then a cylinder: a diagnostic as well as the banner.
write_file "$work/in" $'0\r\n3\r\n2\r\n5\r\n'
run_bounded setsid -w "$program" --quiet < "$work/in" > "$work/reference" 2> /dev/null
expect_code "the batch with --quiet" $? 0

# same_as_quiet WHAT CODE: the run just made ended as the quiet one did.
same_as_quiet() {
  [ "$2" = 124 ] && fail "$1: the program waited on its standard error until the time limit"
  expect_code "$1" "$2" 0
  expect_file_bytes "$work/out" "$work/reference"
}

run_bounded setsid -w "$program" < "$work/in" > "$work/out" 2>&-
same_as_quiet "standard error closed" $?

run_bounded setsid -w "$program" < "$work/in" > "$work/out" 2> /dev/full
same_as_quiet "standard error a full device" $?

# A pipe filled to its brim (64 KiB) whose reader never reads.
mkfifo "$work/full.fifo" || fail "mkfifo failed"
exec 3<> "$work/full.fifo"
head -c 65536 /dev/zero >&3
run_bounded setsid -w "$program" < "$work/in" > "$work/out" 2>&3
same_as_quiet "standard error a full pipe nobody reads" $?
exec 3>&-

# A pipe whose reader has gone: every write refused.
exec 4> >(:)
wait $! 2> /dev/null
run_bounded setsid -w "$program" < "$work/in" > "$work/out" 2>&4
same_as_quiet "standard error a pipe without a reader" $?
exec 4>&-
