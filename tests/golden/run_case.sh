#!/usr/bin/env bash
# Runs one end-to-end case: CASE.in on standard input, the report compared
# byte for byte with CASE.out and the exit code with CASE.code. CASE.env, if
# present, holds NAME=value lines for the environment (the variable "87" is
# removed otherwise, so the machine's own setting plays no part).
#
#   run_case.sh PROGRAM CASE [TANGENT]
#
# A case whose report depends on the partial tangent the program was built
# with has one expected report per choice, CASE.hardware.out and
# CASE.rounded.out, and TANGENT names the one to compare with. The
# hardware tangent's last bit differs between processor makers: such a case
# lists the partial tangents of its run in CASE.hardware.tangents, and the
# program of $TANGENT_CHECK asks this processor for them first. Where one
# comes out otherwise the case cannot hold here, and is skipped (exit 77)
# with the tangent that differs.
set -u
program=$1
case_path=$2
tangent=${3:-}
expected=$case_path.out
if [ -n "$tangent" ] && [ -f "$case_path.$tangent.out" ]; then
  expected=$case_path.$tangent.out
fi
if [ ! -f "$expected" ]; then
  echo "no expected report: $expected${tangent:+ (tangent $tangent)}" >&2
  exit 1
fi
if [ "$tangent" = hardware ] && [ -f "$case_path.hardware.tangents" ]; then
  if [ -z "${TANGENT_CHECK:-}" ]; then
    echo "$case_path.hardware.tangents needs TANGENT_CHECK, the program that checks them" >&2
    exit 1
  fi
  differs=$("$TANGENT_CHECK" "$case_path.hardware.tangents")
  case $? in
    0) ;;
    1)
      echo "skipped: recorded with another maker's FPTAN: $differs"
      exit 77
      ;;
    *)
      echo "$TANGENT_CHECK could not check $case_path.hardware.tangents" >&2
      exit 1
      ;;
  esac
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

assignments=()
if [ -f "$case_path.env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    [ -n "$line" ] && assignments+=("$line")
  done < "$case_path.env"
  # "87" is no shell identifier: check that env(1) really passes it on.
  for a in "${assignments[@]}"; do
    name=${a%%=*}
    if ! env -u 87 "${assignments[@]}" env | grep -qxF -- "$a"; then
      echo "environment entry $name did not arrive" >&2
      exit 1
    fi
  done
fi

env -u 87 "${assignments[@]}" "$program" < "$case_path.in" > "$work/out" 2> "$work/err"
code=$?
expected_code=$(tr -d '[:space:]' < "$case_path.code")
status=0
if ! cmp -s "$work/out" "$expected"; then
  echo "report differs from $expected:" >&2
  cmp "$work/out" "$expected" >&2
  diff <(od -c "$expected") <(od -c "$work/out") | head -40 >&2
  status=1
fi
if [ "$code" != "$expected_code" ]; then
  echo "exit code $code, expected $expected_code" >&2
  status=1
fi
exit $status
