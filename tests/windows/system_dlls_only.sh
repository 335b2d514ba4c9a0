#!/usr/bin/env bash
# A Windows program that needs no DLL beside it: every DLL it imports is
# one that Windows itself brings (KERNEL32, the C run-time msvcrt or ucrt).
#
#   system_dlls_only.sh PROGRAM.exe [OBJDUMP]
set -u
program=${1:?usage: $0 PROGRAM.exe [OBJDUMP]}
objdump=${2:-x86_64-w64-mingw32-objdump}
command -v "$objdump" > /dev/null || objdump=objdump

dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
[ -n "$dlls" ] || { echo "system_dlls_only: $program names no DLL at all: $objdump could not read it" >&2; exit 1; }
status=0
for dll in $dlls; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
    *)
      echo "system_dlls_only: $(basename "$program") needs $dll, which Windows does not bring" >&2
      status=1
      ;;
  esac
done
exit $status
