#!/usr/bin/env bash
# The program needs no shared object of the C++ library at run time: loading
# it would cost every start some 1.5 MiB of resident memory and its time,
# for nothing the program calls (a range check's exception would be all).
set -u
objdump=${1:?usage: $0 OBJDUMP PROGRAM}
program=${2:?usage: $0 OBJDUMP PROGRAM}
needed=$("$objdump" -p "$program" | awk '$1 == "NEEDED" { print $2 }')
if [ -z "$needed" ]; then
  echo "$objdump -p showed no shared object that $program needs" >&2
  exit 1
fi
if echo "$needed" | grep -q '^libstdc++'; then
  echo "$program needs the C++ library's shared object:" >&2
  "$objdump" -T "$program" | grep -E 'GLIBCXX|CXXABI' >&2
  exit 1
fi
