#!/usr/bin/env bash
# A caller that reads standard error only after the program has ended (or
# after standard output has reached its end, as many a script does) must
# never keep the program waiting: however many mistakes a batch holds, what
# the program says on standard error fits in a pipe, even in the 4 KiB a
# Windows pipe may hold. Thousands of codes outside 1 to 16 get ten lines
# and one more, the end of the input inside a command its line, and the
# report is whole.
set -u
source "$(dirname "$0")/common.sh"

# 5000 codes 0, then a sphere and a cylinder cut short.
{
  for ((i = 0; i < 5000; i++)); do printf '0\r\n'; done
  printf '6\r\n2\r\n9\r\n'
} > "$work/in"
run_bounded "$program" --quiet < "$work/in" > "$work/reference" 2> /dev/null
expect_code "the batch with --quiet" $? 0

# Standard error is a FIFO that this script opens but does not read until
# the program has ended; without a terminal (setsid) the banner goes there
# too.
mkfifo "$work/err.fifo" || fail "mkfifo failed"
run_bounded setsid -w "$program" < "$work/in" > "$work/out" 2> "$work/err.fifo" &
pid=$!
started+=("$pid")
exec 3< "$work/err.fifo"
wait "$pid"
code=$?
cat <&3 > "$work/err"
exec 3<&-
[ "$code" = 124 ] && fail "the program waited on a standard error that nobody read, until the time limit"
expect_code "the batch, standard error unread" "$code" 0
expect_file_bytes "$work/out" "$work/reference"

size=$(wc -c < "$work/err")
[ "$size" -lt 4096 ] || fail "standard error took $size bytes: more than a 4 KiB pipe holds"
passed_over=$(grep -ac 'is outside 1 to 16: passed over; the next line' "$work/err")
[ "$passed_over" = 10 ] || fail "$passed_over lines for codes passed over, expected 10"
grep -aq '^stervolr: line 11: code 0 is outside 1 to 16: passed over; further codes outside 1 to 16 are passed over without a line' "$work/err" ||
  fail "no line says that further codes are passed over without a line"
grep -aq '^stervolr: line 5003: the input ends inside command 9' "$work/err" ||
  fail "the end of the input inside command 9 was not said: $(tail -n 1 "$work/err")"

# --strict still ends with 1 for them.
run_bounded "$program" --strict --quiet < "$work/in" > /dev/null 2>&1
expect_code "the batch with --strict" $? 1
