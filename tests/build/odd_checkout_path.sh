#!/usr/bin/env bash
# The project checked out where paths break a build most easily: a folder
# whose name holds a blank, under a parent folder named src (which a lint
# filter not anchored at the checkout takes for the project's own src/), and
# the build folder given as an absolute path with a blank in it. `make test`
# and `make lint` there pass as they do in a plain checkout.
#
#   bash tests/build/odd_checkout_path.sh
#
# The checkout is a clone of this one's HEAD: changes not committed are not
# in it. JOBS in the environment is passed on to make, as make takes it.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/stervolr-odd-path.XXXXXX")
trap 'rm -rf "$work"' EXIT

checkout="$work/src/a checkout"
mkdir -p "$work/src"
git clone --quiet "$source_dir" "$checkout"
# The lint over a few files of each kind: what a path can break is its
# filters, which every file passes through alike, and the whole lint has
# run in the plain checkout.
make -C "$checkout" test lint BUILD_DIR="$work/src/a build" \
  LINT_FILES="src/main.cpp src/shell/diagnostics.cpp src/shell/diagnostics.hpp src/textnum/streams.hpp tests/unit/test_streams.cpp bench/floor.cpp"
echo "odd_checkout_path: make test and make lint passed in '$checkout'"
