#!/usr/bin/env bash
# An mpfr build of the program holds no x87 instruction: the mnemonics of
# the x87 (fld, fstp, fadd, fnstsw, fninit, ...) all begin with "f", and no
# other instruction the compiler emits for this program does.
set -u
program=${1:?usage: $0 PROGRAM}
if ! command -v objdump > /dev/null; then
  echo "objdump not found (Debian: binutils)" >&2
  exit 1
fi
found=$(objdump -d --no-show-raw-insn "$program" | grep -E '^\s+[0-9a-f]+:\s+f[a-z0-9]+(\s|$)' | head -5)
if [ -n "$found" ]; then
  echo "x87 instructions in $program:" >&2
  echo "$found" >&2
  exit 1
fi
# The check itself must see instructions at all.
objdump -d --no-show-raw-insn "$program" | grep -qE '^\s+[0-9a-f]+:\s+(mov|call)' || {
  echo "objdump showed no instructions of $program" >&2
  exit 1
}
