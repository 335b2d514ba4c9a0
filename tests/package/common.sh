# The shared start and end of the package checks: sourced, never run by
# itself. Each check counts its failures with `fail` and goes on, so that
# one run shows them all, and ends with `finish`.
checker=$(basename "$0" .sh)
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
golden=$source_dir/tests/golden/every_command_once

work=$(mktemp -d "${TMPDIR:-/tmp}/stervolr-$checker.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "$checker: $*" >&2
  failures=$((failures + 1))
}

# require_file PACKAGE: no check can start without it.
require_file() {
  [ -f "$1" ] || { echo "$checker: no such file: $1" >&2; exit 1; }
}

# finish PACKAGE SUMMARY: exit 1 with the count of failures, else the
# summary and exit 0.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$checker: $failures failure(s) in $1" >&2
    exit 1
  fi
  echo "$checker: $2"
}
