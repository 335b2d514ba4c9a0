#!/usr/bin/env bash
# What the system refuses of FILE and of -o FILE: one of the documented
# exit codes, the system's words on standard error, nothing on standard
# output. Then -o FILE against > FILE where the system refuses the report:
# the same exit code, on a full device and past a file-size limit
# (report_option.sh has the rest of -o).
set -u
source "$(dirname "$0")/common.sh"

cylinder=$'3\r\n2\r\n5\r\n'
write_file "$work/batch.txt" "$cylinder"
: > "$work/empty"
mkdir "$work/folder"
ln -s loop "$work/loop"
cd "$work" || fail "no work folder"
long_name=$(printf 'x%.0s' {1..300})

# refused CODE FIRST-ERROR-LINE COMMAND...: run without a terminal, from
# an empty standard input.
refused() {
  local code=$1 first=$2 what
  shift 2
  what="$*"
  run_bounded setsid -w "$@" < empty > out 2> err
  expect_code "$what" $? "$code"
  [ -s out ] && fail "$what: standard output is not empty: $(head -c 100 out)"
  [ "$(head -n 1 err)" = "$first" ] || fail "$what: standard error begins '$(head -n 1 err)', expected '$first'"
}

#       code first line of standard error                                  command
refused 5    "stervolr: folder: Is a directory"                            "$program" folder
refused 3    "stervolr: loop: Too many levels of symbolic links"           "$program" loop
refused 3    "stervolr: $long_name: File name too long"                    "$program" "$long_name"
# No handle free: a limit that leaves no descriptor above the standard ones
# to raise FILE's to (the program's own loader needs the one it opens on).
# Descriptors the test's runner left open are closed first.
limited='for fd in $(ls /proc/$$/fd); do [ "$fd" -gt 2 ] && eval "exec $fd>&-"; done; ulimit -n "$1"; exec "$0" batch.txt'
refused 4    "stervolr: batch.txt: Too many open files"                    bash -c "$limited" "$program" 4
refused 4    "stervolr: batch.txt: Too many open files"                    bash -c "$limited" "$program" 5
# -o FILE refused as > FILE would be; the batch is not read.
refused 2    "stervolr: nofolder/report.txt: No such file or directory"    "$program" -o nofolder/report.txt batch.txt
refused 5    "stervolr: folder: Is a directory"                            "$program" --output=folder batch.txt
refused 1    "stervolr: option requires an argument -- 'o'"                "$program" -o
refused 1    "stervolr: option '--output' requires an argument"            "$program" --output

# The same hand-over and the same error numbers: a full device, and a file
# that reaches its size limit within the report.
big=$(for ((i = 0; i < 40; i++)); do printf '%s' "$cylinder"; done)
write_file big.txt "$big"
# The run-time error's message goes where the report goes.
run_bounded "$program" -q big.txt > /dev/full 2> err
redirected=$?
run_bounded "$program" -q -o /dev/full big.txt < empty > out 2> err
expect_code "-o /dev/full" $? "$redirected"
[ "$redirected" = 0 ] && fail "> /dev/full ended well"
[ -s out ] && fail "-o /dev/full wrote to standard output: $(head -c 100 out)"
run_bounded bash -c 'ulimit -f 1; exec "$0" -q big.txt > limited.ref' "$program" 2> err
redirected=$?
run_bounded bash -c 'ulimit -f 1; exec "$0" -q -o limited big.txt' "$program" 2> err
expect_code "-o past a file-size limit" $? "$redirected"
[ "$redirected" = 0 ] && fail "> FILE past a file-size limit ended well"
expect_file_bytes limited limited.ref
