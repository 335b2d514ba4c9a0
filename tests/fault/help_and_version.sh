#!/usr/bin/env bash
# --help and --version, each the one argument: the whole text on standard
# output, exit code 0, without reading standard input, without the banner
# and without the coprocessor test. Every other argument list runs the batch
# as before. A standard output that refuses the text ends with its error.
set -u
source "$(dirname "$0")/common.sh"

# crlf_lines LINE...: the lines, each ended by CR LF.
crlf_lines() {
  printf '%s\r\n' "$@"
}

HELP=$(crlf_lines \
  'Usage: stervolr < batch.txt > report.txt' \
  '       stervolr --help' \
  '       stervolr --version' \
  '' \
  'Reads a batch of command lines and measurements on standard input, one item' \
  'a line, each line ended by CR LF, and writes the report on standard output.' \
  'The banner goes to the console: the controlling terminal, or standard error' \
  'without one. Any other arguments are ignored: the batch runs.' \
  '' \
  'Exit codes:' \
  '  0                   the batch is complete' \
  '  2 to 6              the system refused a stream' \
  '  101                 the report file is full' \
  '  106                 a measurement is not a number' \
  '  152, 160, 161, 162  a device failure' \
  '  200, 205, 207       an arithmetic fault: zero divide, overflow, invalid' \
  '  255                 interrupted by the user, or no coprocessor' \
  '' \
  'The commands, the measurements and the report: man stervolr'
  echo x)
HELP=${HELP%x}  # keeps the last line end, which $( ) would cut
VERSION=$(crlf_lines \
  "StervolR ${STERVOLR_VERSION:?the version of project(), which CTest gives}" \
  'MIT licence: free software with ABSOLUTELY NO WARRANTY; see LICENSE.'
  echo x)
VERSION=${VERSION%x}

# The answers: standard input closed (a batch would end with 006 there),
# no terminal (a banner would go to standard error), and "87" saying there
# is no coprocessor (a batch would end with 255 at once).
expect_answer() {
  local option=$1 text=$2
  run_bounded setsid -w env 87=N "$program" "$option" <&- > "$work/out" 2> "$work/err"
  expect_code "$option" $? 0
  expect_file_text "$work/out" "$text"
  [ -s "$work/err" ] && fail "$option wrote to standard error: $(head -c 200 "$work/err")"
  return 0
}
expect_answer --help "$HELP"
expect_answer --version "$VERSION"

# Anything but the one exact argument is the batch: here the empty one.
expect_batch() {
  : > "$work/empty"
  run_bounded "$program" "$@" < "$work/empty" > "$work/out" 2> "$work/err"
  expect_code "arguments '$*'" $? 0
  expect_file_text "$work/out" "$HEADER$COMPLETION"
}
expect_batch --help extra
expect_batch --version --help
expect_batch -h
expect_batch --HELP
expect_batch -V
expect_batch --help=
expect_batch ''

# /dev/full is a device: the first line is handed over at its end and
# refused for want of space.
for option in --help --version; do
  run_bounded "$program" "$option" > /dev/full 2> "$work/err"
  expect_code "$option on /dev/full" $? 101
done
