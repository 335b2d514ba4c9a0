#!/usr/bin/env bash
# Checks the Windows zip: the exact list of files in its one folder, the
# program a stripped 64-bit Windows console program that needs no DLL but
# the system's own, the four texts with CR LF line ends and no control
# bytes (the manual free of overstrikes and escape sequences), the README
# one for Windows users (no make, apt or sh), the sample batch with CR LF
# line ends, and, where wine is at hand, the extracted program on a whole
# batch, byte for byte, and on the sample batch, and its --version against
# the version in the zip's name.
#
#   bash tests/package/check_zip.sh "$(cat build-windows/package_path.txt)"
#
# STERVOLR_WINE names wine's program if it is not /usr/lib/wine/wine64.
set -u

zip=${1:?usage: $0 PACKAGE.zip}
source "$(dirname "$0")/common.sh"
require_file "$zip"
folder=$(basename "$zip" .zip)
[[ $folder =~ ^stervolr-([0-9][0-9.]*)-win64$ ]] || fail "file name $(basename "$zip") is not stervolr-VERSION-win64.zip"
version=${BASH_REMATCH[1]:-}

# --- The files -------------------------------------------------------------

unzip -Z1 "$zip" | grep -v '/$' | sort > "$work/files"
printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/stervolr.exe" "$folder/stervolr.txt" \
  "$folder/examples/batch.txt" | sort > "$work/expected"
cmp -s "$work/files" "$work/expected" || fail "the zip holds $(tr '\n' ' ' < "$work/files"), expected $(tr '\n' ' ' < "$work/expected")"
unzip -q "$zip" -d "$work/unpacked" || { echo "check_zip: cannot unpack $zip" >&2; exit 1; }
dir=$work/unpacked/$folder

# --- The program -----------------------------------------------------------

exe=$dir/stervolr.exe
if [ -f "$exe" ]; then
  description=$(file -b "$exe")
  [[ $description == "PE32+ executable (console) x86-64"* ]] || fail "stervolr.exe is '$description'"
  objdump=x86_64-w64-mingw32-objdump
  command -v "$objdump" > /dev/null || objdump=objdump
  bash "$source_dir/tests/windows/system_dlls_only.sh" "$exe" "$objdump" || fail "stervolr.exe needs more than the system's DLLs"
  "$objdump" -h "$exe" | grep -q '\.debug' && fail "stervolr.exe is not stripped"
else
  fail "no stervolr.exe"
fi

# --- The texts -------------------------------------------------------------

for text in README.txt LICENSE.txt stervolr.txt examples/batch.txt; do
  file=$dir/$text
  [ -s "$file" ] || { fail "$text is missing or empty"; continue; }
  lines=$(tr -cd '\n' < "$file" | wc -c)
  crlf=$(grep -c $'\r$' "$file")
  [ "$lines" = "$crlf" ] || fail "$text: $crlf of its $lines lines end with CR LF"
  # No control bytes but tab, CR and LF: no backspace overstrikes, no ESC.
  controls=$(LC_ALL=C grep -c $'[\x01-\x08\x0b\x0c\x0e-\x1f\x7f]' "$file")
  [ "$controls" = 0 ] || fail "$text holds control bytes in $controls lines"
  [ "$(tr -cd '\000' < "$file" | wc -c)" = 0 ] || fail "$text holds null bytes"
done
cmp -s <(tr -d '\r' < "$dir/LICENSE.txt") "$source_dir/LICENSE" || fail "LICENSE.txt is not LICENSE"
cmp -s <(tr -d '\r' < "$dir/README.txt") "$source_dir/docs/windows-readme.txt" || fail "README.txt is not docs/windows-readme.txt"
# Its title names the version it comes with, typed in the text.
head -n 1 "$dir/README.txt" | grep -qxF "StervolR $version for Windows"$'\r' ||
  fail "README.txt's title is '$(head -n 1 "$dir/README.txt" | tr -d '\r')', the zip is $version"
# Written for Windows: cmd and PowerShell, the console, the variable 87,
# the report's code page, the error numbers; nothing of a Linux shell.
for topic in 'cmd /c' PowerShell console 'set 87=Y' 'chcp 437' '%ERRORLEVEL%' '106 ' 'examples\batch.txt'; do
  grep -qF -- "$topic" "$dir/README.txt" || fail "README.txt does not tell of '$topic'"
done
grep -nwE 'make|apt|apt-get|sudo|sh|bash|/usr' "$dir/README.txt" > "$work/unix_words" &&
  fail "README.txt speaks of a Linux shell:"$'\n'"$(cat "$work/unix_words")"
cmp -s "$dir/examples/batch.txt" "$source_dir/examples/batch.txt" || fail "examples/batch.txt is not the source's sample batch"
grep -q '^NAME' "$dir/stervolr.txt" || fail "stervolr.txt has no NAME section: no formatted manual"
head -n 1 "$dir/stervolr.txt" | grep -q '^This is the manual page of StervolR, the same for every build' ||
  fail "stervolr.txt does not say first that it is every build's manual page"
grep -q 'EXIT STATUS\|EXIT CODES\|Exit' "$dir/stervolr.txt" || fail "stervolr.txt tells no exit codes"

# --- The program on a batch ------------------------------------------------

wine=${STERVOLR_WINE:-/usr/lib/wine/wine64}
if [ -f "$exe" ] && [ -x "$wine" ]; then
  export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  env -u 87 timeout -k 5 120 "$wine" "$exe" < "$golden.in" > "$work/report" 2> "$work/err"
  code=$?
  [ "$code" = "$(tr -d '[:space:]' < "$golden.code")" ] || fail "the extracted program ended with $code"
  cmp -s "$work/report" "$golden.out" || fail "the extracted program's report differs from $golden.out"
  env -u 87 timeout -k 5 120 "$wine" "$exe" < "$dir/examples/batch.txt" > "$work/example_report" 2> "$work/err"
  code=$?
  [ "$code" = 0 ] || fail "the extracted program ended the sample batch with $code"
  tail -c 100 "$work/example_report" | grep -aq '\*\* Batch completed\. \*\*' ||
    fail "the report of the sample batch does not end with the completion lines"
  env -u 87 timeout -k 5 120 "$wine" "$exe" --version > "$work/version" 2> "$work/err"
  head -n 1 "$work/version" | grep -qxF "stervolr (StervolR) $version"$'\r' ||
    fail "--version says '$(head -n 1 "$work/version" | tr -d '\r')', the zip is $version"
  # The prefix's server and what it still runs end with the check.
  timeout -k 5 60 "$(dirname "$wine")/wineserver" -k 2> /dev/null
else
  echo "check_zip: no wine ($wine): the program is not run" >&2
fi

finish "$zip" "$zip is fine"
