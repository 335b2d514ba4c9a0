#!/usr/bin/env bash
# -o FILE (--output=FILE) writes what > FILE gets: the same report bytes,
# the run-time error's message after them, the same exit code, and nothing
# on standard output, in each spelling of the option.
set -u
source "$(dirname "$0")/common.sh"

cd "$work" || fail "no work folder"
write_file batch.txt $'3\r\n2\r\n5\r\n'
write_file malformed.txt $'3\r\n2\r\n5\r\n6\r\n2,5\r\n'
: > empty

run_bounded "$program" -q < batch.txt > reference 2> err
expect_code "the batch into > FILE" $? 0
for form in "-o report" "-oreport" "-qo report" "--output=report" "--output report" "--out report"; do
  rm -f report
  eval "run_bounded \"\$program\" -q $form" < batch.txt > out 2> err
  expect_code "stervolr $form" $? 0
  [ -s out ] && fail "stervolr $form wrote to standard output: $(head -c 100 out)"
  expect_file_bytes report reference
done

# A run-time error: its message goes where the report goes.
run_bounded "$program" -q < malformed.txt > reference 2> err
expect_code "a run-time error into > FILE" $? 106
run_bounded "$program" -q -o report malformed.txt < empty > out 2> err
expect_code "a run-time error with -o" $? 106
[ -s out ] && fail "a run-time error with -o wrote to standard output: $(head -c 100 out)"
expect_file_bytes report reference

# An existing FILE is cut to length 0 first; "-" is standard output.
write_file report $'old text, longer than the report of nothing\r\n'
run_bounded "$program" -q -o report < empty > out 2> err
expect_code "-o over an existing file" $? 0
run_bounded "$program" -q < empty > reference 2> err
expect_file_bytes report reference
run_bounded "$program" -q -o - < batch.txt > out 2> err
expect_code "-o -" $? 0
run_bounded "$program" -q < batch.txt > reference 2> err
expect_file_bytes out reference

# The FILE of -o is no option, whatever its name.
rm -f ./--help
run_bounded "$program" -q -o --help batch.txt < empty > out 2> err
expect_code "-o --help" $? 0
[ -s out ] && fail "-o --help wrote to standard output: $(head -c 100 out)"
run_bounded "$program" -q < batch.txt > reference 2> err
expect_file_bytes ./--help reference
