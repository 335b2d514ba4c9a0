#!/usr/bin/env bash
# One probe of the layering: builds the probe target in the build folder
# and checks the outcome. "fails" wants the compile refused because the
# header is not found (and for no other reason); "compiles" wants it built.
#
#   bash tests/build/layer_probe.sh BUILD_DIR TARGET HEADER compiles|fails
set -uo pipefail
build_dir=$1 target=$2 header=$3 expected=$4

output=$(cmake --build "$build_dir" --target "$target" 2>&1)
status=$?
case $expected in
  compiles)
    if [ "$status" -ne 0 ]; then
      printf '%s\n' "$output"
      echo "layer_probe: $target should compile with $header, and did not" >&2
      exit 1
    fi ;;
  fails)
    if [ "$status" -eq 0 ]; then
      echo "layer_probe: $target compiled with $header, a header above its layer" >&2
      exit 1
    fi
    # gcc: "No such file or directory"; clang: "file not found".
    if ! grep -Eq "$header.*(No such file or directory|file not found)" <<< "$output"; then
      printf '%s\n' "$output"
      echo "layer_probe: $target failed, but not for want of $header" >&2
      exit 1
    fi ;;
  *)
    echo "layer_probe: the expected outcome is compiles or fails, not '$expected'" >&2
    exit 2 ;;
esac
