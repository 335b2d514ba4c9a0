#!/usr/bin/env bash
# Runs one diagnostics case: CASE.in on standard input, without a terminal.
# Standard error, the banner's lines left out, must be CASE.err (line ends
# as LF, the Windows manual's name as the Linux one); the same batch with
# --quiet must give the same report and exit code, and on standard error
# only the line that says why a run-time error ended the run.
set -u
program=$1
case_path=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  setsid -w env -u 87 "$program" "$@" < "$case_path.in" > "$work/out$#" 2> "$work/err$#"
}
run
code=$?
run --quiet
quiet_code=$?

status=0
tr -d '\r' < "$work/err0" |
  grep -av -e '^-\{51\}$' -e '^StervolR 1\.1$' -e '^By the ' -e '^StervolR is free' -e '^and comes with' |
  sed 's/see stervolr\.txt)$/see stervolr(1))/' > "$work/said"
if ! cmp -s "$work/said" "$case_path.err"; then
  echo "standard error differs from $case_path.err:" >&2
  diff "$case_path.err" "$work/said" >&2
  status=1
fi
if ! cmp -s "$work/out0" "$work/out1"; then
  echo "the report differs from the one of the run with --quiet" >&2
  status=1
fi
if [ "$code" != "$quiet_code" ]; then
  echo "exit code $code, with --quiet $quiet_code" >&2
  status=1
fi
tr -d '\r' < "$work/err1" > "$work/said_quietly"
grep -a -e '(run-time error [0-9]*)$' "$case_path.err" > "$work/kept"
if ! cmp -s "$work/said_quietly" "$work/kept"; then
  echo "--quiet wrote to standard error other than the run-time error's cause:" >&2
  diff "$work/kept" "$work/said_quietly" >&2
  status=1
fi
exit $status
