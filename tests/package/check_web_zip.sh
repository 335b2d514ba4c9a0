#!/usr/bin/env bash
# Checks the site's zip: one folder holding exactly the page's files, the
# same bytes as the site it was made from, the page's
# Content-Security-Policy in index.html, and the whole under 1 MiB.
#
#   bash tests/package/check_web_zip.sh "$(cat build-web/package_path.txt)" [SITE_DIR]
set -u

zip=${1:?usage: $0 PACKAGE.zip [SITE_DIR]}
source "$(dirname "$0")/common.sh"
require_file "$zip"
site=${2:-$(dirname "$zip")/site}
folder=$(basename "$zip" .zip)
[[ $folder =~ ^stervolr-[0-9][0-9.]*-web$ ]] || fail "file name $(basename "$zip") is not stervolr-VERSION-web.zip"

unzip -Z1 "$zip" | grep -v '/$' | sort > "$work/files"
printf "$folder/%s\n" examples.js index.html page.js stervolr-worker.js style.css | sort > "$work/expected"
cmp -s "$work/files" "$work/expected" || fail "the zip holds $(tr '\n' ' ' < "$work/files"), expected $(tr '\n' ' ' < "$work/expected")"
unzip -q "$zip" -d "$work/unpacked" || { echo "$checker: cannot unpack $zip" >&2; exit 1; }
dir=$work/unpacked/$folder

if [ -d "$site" ]; then
  diff -r "$site" "$dir" > /dev/null || fail "the zip's files are not those of $site"
fi
grep -q "Content-Security-Policy\" content=\"default-src 'none'" "$dir/index.html" || fail "index.html has no Content-Security-Policy"
size=$(cat "$dir"/* | wc -c)
[ "$size" -lt $((1024 * 1024)) ] || fail "the site is $size bytes, not under 1 MiB"

finish "$zip" "$zip is fine ($size bytes of site)"
