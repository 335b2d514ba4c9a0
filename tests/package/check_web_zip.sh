#!/usr/bin/env bash
# Checks the site's zip: one folder holding exactly the page's files, the
# same bytes as the site it was made from, the page's
# Content-Security-Policy in index.html, the project's licence and those of
# GMP and MPFR (which the program contains) with the versions built, and the
# whole under 1 MiB.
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
printf "$folder/%s\n" examples.js index.html page.js page-tables.js service-worker.js manifest.webmanifest icon.svg \
  stervolr-worker.js style.css LICENSE.txt \
  licences/README.txt licences/LGPL-3.txt licences/GPL-3.txt licences/gmp-copyright.txt licences/mpfr-copyright.txt |
  sort > "$work/expected"
cmp -s "$work/files" "$work/expected" || fail "the zip holds $(tr '\n' ' ' < "$work/files"), expected $(tr '\n' ' ' < "$work/expected")"
unzip -q "$zip" -d "$work/unpacked" || { echo "$checker: cannot unpack $zip" >&2; exit 1; }
dir=$work/unpacked/$folder

if [ -d "$site" ]; then
  diff -r "$site" "$dir" > /dev/null || fail "the zip's files are not those of $site"
fi
grep -q "Content-Security-Policy\" content=\"default-src 'none'" "$dir/index.html" || fail "index.html has no Content-Security-Policy"
cmp -s "$dir/LICENSE.txt" "$source_dir/LICENSE" || fail "LICENSE.txt is not LICENSE"
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$dir/licences/LGPL-3.txt" && grep -q 'Version 3' "$dir/licences/LGPL-3.txt" ||
  fail "licences/LGPL-3.txt is not the LGPL, version 3"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$dir/licences/GPL-3.txt" && grep -q 'Version 3' "$dir/licences/GPL-3.txt" ||
  fail "licences/GPL-3.txt is not the GPL, version 3"
grep -q 'Upstream-Name: GMP' "$dir/licences/gmp-copyright.txt" || fail "licences/gmp-copyright.txt is not GMP's copyright file"
grep -q 'MPFR' "$dir/licences/mpfr-copyright.txt" || fail "licences/mpfr-copyright.txt is not MPFR's copyright file"
for package in gmp mpfr4; do
  grep -qE "Debian source package $package, version [0-9][^ ]*\$" "$dir/licences/README.txt" ||
    fail "licences/README.txt names no version of the source package $package"
  grep -qE "apt-get source .*$package=[0-9]" "$dir/licences/README.txt" || fail "licences/README.txt says not where $package's source is"
done
grep -q 'href="LICENSE.txt"' "$dir/index.html" && grep -q 'href="licences/README.txt"' "$dir/index.html" ||
  fail "index.html links not to the licences"
size=$(find "$dir" -type f -exec cat {} + | wc -c)
[ "$size" -lt $((1024 * 1024)) ] || fail "the site is $size bytes, not under 1 MiB"

finish "$zip" "$zip is fine ($size bytes of site)"
