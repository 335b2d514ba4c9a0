#!/usr/bin/env bash
# No console (a detached process, as a service or a scheduled task runs
# it): the banner goes to standard error, six lines with CR LF, and never
# into the report.
set -u
source "$(dirname "$0")/windows_common.sh"

# One command, so that the batch has nothing to be told about.
write_file "$work/in" $'6\r\n1\r\n12\r\n'
reference_run
launch --console detached --stdin "$work/in" --stdout "$work/out" --stderr "$work/err"
expect_code "detached run" $? 0
expect_file_bytes "$work/out" "$work/reference"
[ "$(tr -cd '\n' < "$work/err" | wc -c)" = 6 ] || fail "standard error holds $(tr -cd '\n' < "$work/err" | wc -c) lines, expected the 6 banner lines"
[ "$(tr -cd '\r' < "$work/err" | wc -c)" = 6 ] || fail "banner lines do not end with CR LF"
head -n 2 "$work/err" > "$work/first"
expect_file_text "$work/first" "$BANNER_RULE"$'\r\n'"$BANNER_TITLE"$'\r\n'
