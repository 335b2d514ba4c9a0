#!/usr/bin/env bash
# Runs every committed corpus file once through its fuzz target, under the
# address and undefined-behaviour sanitizers, so that a finding once fixed
# stays fixed. The argument is the fuzz build (its top directory, or its
# tests/fuzz directory holding the three targets).
#
#   CXX=clang++ cmake -S . -B build-fuzz -DSTERVOLR_FUZZ=ON -DSTERVOLR_TESTS=OFF
#   cmake --build build-fuzz --target stervolr_fuzzers
#   bash tests/fuzz/replay.sh build-fuzz
set -u
build=${1:?usage: replay.sh FUZZ_BUILD_DIR}
if [ -x "$build/tests/fuzz/fuzz_batch" ]; then
  targets_dir=$build/tests/fuzz
else
  targets_dir=$build
fi
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

status=0
for target in fuzz_batch fuzz_command_line fuzz_number; do
  program=$targets_dir/$target
  if [ ! -x "$program" ]; then
    echo "replay: $program is not built" >&2
    status=1
    continue
  fi
  files=("$here/corpus/$target"/*)
  # Given files, libFuzzer runs each once and fuzzes nothing.
  if "$program" "${files[@]}" > "$log" 2>&1; then
    echo "replay: $target: ${#files[@]} inputs pass"
  else
    echo "replay: $target fails:" >&2
    grep -E 'Running:' "$log" | tail -n 1 >&2
    grep -E 'invariant broken|ERROR|SUMMARY|runtime error' "$log" | tail -n 20 >&2
    status=1
  fi
done
exit $status
