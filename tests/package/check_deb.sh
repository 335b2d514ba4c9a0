#!/usr/bin/env bash
# Checks a built Debian package: its control fields, the exact list of files
# with their owners and modes, the stripped program, the three compressed
# files (gzip -9n: best compression, no name, no time stamp), the README and
# the sample batch as the source has them, the copyright file against
# LICENSE, and the extracted program on a whole batch, byte for byte, and on
# the sample batch it installs.
#
#   bash tests/package/check_deb.sh "$(cat build/package_path.txt)"
#
# A package for another processor is run through STERVOLR_EMULATOR, for
# example "qemu-aarch64 -L /usr/aarch64-linux-gnu".
set -u

deb=${1:?usage: $0 PACKAGE.deb}
source "$(dirname "$0")/common.sh"
require_file "$deb"

field() { dpkg-deb -f "$deb" "$1"; }

# --- Control fields --------------------------------------------------------

version=$(field Version)
architecture=$(field Architecture)
upstream_version=${version%-*}
[ "$(field Package)" = stervolr ] || fail "Package is '$(field Package)'"
[[ $version =~ ^[0-9][0-9.]*-[0-9]+$ ]] || fail "Version '$version' is no VERSION-REVISION"
[ "$(basename "$deb")" = "stervolr_${version}_${architecture}.deb" ] ||
  fail "file name $(basename "$deb") is not stervolr_${version}_${architecture}.deb"
[ "$(field Section)" = math ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is no 'Name <address>'"

description=$(field Description)
synopsis=$(head -n 1 <<< "$description")
long_lines=$(tail -n +2 <<< "$description" | wc -l)
[ -n "$synopsis" ] && [ "${#synopsis}" -le 80 ] || fail "synopsis '$synopsis' is empty or longer than 80"
[ "$long_lines" -ge 2 ] || fail "the long description has $long_lines lines"

# --- The files: exactly these, root:root, 0755 programs and folders, 0644
#     the rest ----------------------------------------------------------------

dpkg-deb -c "$deb" > "$work/contents" || { echo "check_deb: dpkg-deb -c failed" >&2; exit 1; }
expected_files=(
  "-rwxr-xr-x ./usr/bin/stervolr"
  "-rw-r--r-- ./usr/share/doc/stervolr/README.md.gz"
  "-rw-r--r-- ./usr/share/doc/stervolr/changelog.Debian.gz"
  "-rw-r--r-- ./usr/share/doc/stervolr/examples/batch.txt"
  "-rw-r--r-- ./usr/share/doc/stervolr/copyright"
  "-rw-r--r-- ./usr/share/lintian/overrides/stervolr"
  "-rw-r--r-- ./usr/share/man/man1/stervolr.1.gz"
)
printf '%s\n' "${expected_files[@]}" | LC_ALL=C sort -k 2 > "$work/expected_files"
# Columns: mode, owner/group, size, date, time, path.
awk '$1 !~ /^d/ { print $1, $6 }' "$work/contents" | LC_ALL=C sort -k 2 > "$work/files"
diff "$work/expected_files" "$work/files" > "$work/files.diff" ||
  fail "the files differ from the expected ones (< expected, > in the package):"$'\n'"$(cat "$work/files.diff")"
awk '$2 != "root/root" { print "  " $2, $6 }' "$work/contents" > "$work/owners"
[ -s "$work/owners" ] && fail "entries not owned by root/root:"$'\n'"$(cat "$work/owners")"
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print "  " $1, $6 }' "$work/contents" > "$work/folders"
[ -s "$work/folders" ] && fail "folders not 0755:"$'\n'"$(cat "$work/folders")"

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "check_deb: dpkg-deb -x failed" >&2; exit 1; }
program=$root/usr/bin/stervolr

# --- The program: stripped as dh_strip does, and every library it needs
#     named in Depends ------------------------------------------------------

readelf -S -W "$program" > "$work/sections" || fail "readelf cannot read the program"
for section in .symtab .debug_info .comment; do
  grep -q " \\$section " "$work/sections" && fail "the program still holds $section"
done
depends=$(field Depends)
# "libc6 (>= 2.34), libmpfr6 (>= 4.0.0)": the names alone, one a line.
tr ',|' '\n\n' <<< "$depends" | sed -e 's/^ *//' -e 's/[ :].*//' > "$work/depends"
while read -r library; do
  # "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6"; a library of a cross
  # toolchain's root is held by a package of its own (libc6-arm64-cross) too.
  dpkg -S "*/$library" 2> /dev/null | grep -v '^diversion' | sed 's/: \/.*//' | tr ',' '\n' |
    sed -e 's/^ *//' -e 's/:.*//' | sort -u > "$work/owners_of_library"
  if [ ! -s "$work/owners_of_library" ]; then
    fail "no installed package holds $library, which the program needs"
  elif ! grep -qxFf "$work/owners_of_library" "$work/depends"; then
    fail "the program needs $library ($(paste -sd' ' "$work/owners_of_library")), but Depends is '$depends'"
  fi
done < <(readelf -d -W "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

# --- Compressed files: gzip -9n ---------------------------------------------

# The header: bytes 0-1 the magic, 3 the flags (08h: a name follows), 4-7
# the time stamp, 8 the extra flags (02h: best compression).
check_gzip_9n() {
  local file=$1 header
  gzip -t "$file" 2> /dev/null || { fail "$(basename "$file") is no gzip file"; return; }
  header=$(od -An -tx1 -N10 "$file" | tr -d ' \n')
  [ "${header:0:4}" = 1f8b ] || fail "$(basename "$file"): no gzip magic"
  (( (16#${header:6:2} & 0x08) == 0 )) || fail "$(basename "$file") keeps the original name (no -n)"
  [ "${header:8:8}" = 00000000 ] || fail "$(basename "$file") keeps a time stamp (no -n)"
  [ "${header:16:2}" = 02 ] || fail "$(basename "$file") is not at best compression (no -9)"
}
manual=$root/usr/share/man/man1/stervolr.1.gz
changelog=$root/usr/share/doc/stervolr/changelog.Debian.gz
readme=$root/usr/share/doc/stervolr/README.md.gz
check_gzip_9n "$manual"
check_gzip_9n "$changelog"
check_gzip_9n "$readme"
zcat "$readme" | cmp -s - "$source_dir/README.md" || fail "README.md.gz is not README.md"
example=$root/usr/share/doc/stervolr/examples/batch.txt
cmp -s "$example" "$source_dir/examples/batch.txt" || fail "examples/batch.txt is not the source's sample batch"
zcat "$manual" | cmp -s - "$source_dir/docs/stervolr.1" || fail "the manual page is not docs/stervolr.1"
zcat "$changelog" | head -n 1 | grep -q "^stervolr ($version) " ||
  fail "the changelog's first entry is not version $version: $(zcat "$changelog" | head -n 1)"

# --- Copyright: the machine-readable format, the licence text of LICENSE ---

copyright=$root/usr/share/doc/stervolr/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format: $(head -n 1 "$copyright")"
grep -qx 'Files: \*' "$copyright" || fail "copyright has no 'Files: *' paragraph"
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
grep -qxF "Copyright: $holder" "$copyright" || fail "copyright does not name '$holder'"
# The stand-alone licence paragraph, its continuation lines back as text.
awk 'after_blank && $0 == "License: Expat" { text = 1; next }
     text && /^ / { print; next }
     text { exit }
     { after_blank = ($0 == "") }' "$copyright" |
  sed -e 's/^ \.$//' -e 's/^ //' > "$work/licence_in_copyright"
sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" > "$work/licence"
cmp -s "$work/licence_in_copyright" "$work/licence" ||
  fail "copyright's Expat text is not the permission notice of LICENSE:"$'\n'"$(diff "$work/licence" "$work/licence_in_copyright")"

# --- The extracted program on a whole batch --------------------------------

read -r -a emulator <<< "${STERVOLR_EMULATOR:-}"
run_program() { env -u 87 "${emulator[@]}" "$program" "$@"; }

run_program < "$golden.in" > "$work/report" 2> "$work/banner"
code=$?
[ "$code" = "$(tr -d '[:space:]' < "$golden.code")" ] || fail "the batch ended with exit code $code"
cmp -s "$work/report" "$golden.out" || fail "the report of every_command_once differs from its .out"

# The sample batch as the package installs it: the whole report, no
# run-time error.
run_program < "$example" > "$work/example_report" 2> "$work/banner"
code=$?
[ "$code" = 0 ] || fail "the installed sample batch ended with exit code $code"
tail -c 100 "$work/example_report" | grep -aq '\*\* Batch completed\. \*\*' ||
  fail "the report of the installed sample batch does not end with the completion lines"

run_program --version > "$work/version"
head -n 1 "$work/version" | grep -qx "stervolr (StervolR) $upstream_version" ||
  fail "--version says '$(head -n 1 "$work/version" | tr -d '\r')', the package is $upstream_version"

finish "$deb" "$(basename "$deb"): $(wc -l < "$work/files") files, Depends: $depends; all checks passed"
