#!/usr/bin/env python3
"""The program's hot code: how many 64-byte lines of its own code a batch runs
often, and how far apart they lie, from callgrind's count of every
instruction. The fewer lines the commands run, the fewer the processor
fetches again after each write, whose kernel path pushes them out of its
caches.

    valgrind --tool=callgrind --dump-instr=yes --compress-pos=no \\
        --compress-strings=no --callgrind-out-file=OUT PROGRAM < BATCH > REPORT
    bench/hot_text.py OUT PROGRAM COMMANDS

COMMANDS is the batch's number of commands (generate_batch --commands); the
report is best sent to a file, so that the blocks are handed over as in a
run that counts. Prints the lines run at least once every 100 commands and
at least once a command, with the span from the first of them to the last,
and then those lines by function (nm's symbols of PROGRAM).
"""

import collections
import os
import subprocess
import sys

LINE = 64


def instruction_counts(path, program):
    """Each instruction's count in PROGRAM's own code (not the libraries')."""
    counts = collections.Counter()
    own = False
    after_call = False
    name = os.path.basename(program)
    with open(path, encoding="utf-8", errors="replace") as out:
        for line in out:
            if line.startswith("ob="):
                own = os.path.basename(line.strip()[3:]) == name
            elif line.startswith("calls="):
                after_call = True  # the next cost line is the call's inclusive cost
            elif line.startswith("0x"):
                if after_call:
                    after_call = False
                elif own:
                    fields = line.split()
                    counts[int(fields[0], 16)] += int(fields[-1])
    return counts


def functions(program):
    found = []
    listed = subprocess.run(["nm", "-S", "-C", program], capture_output=True, text=True, check=True)
    for line in listed.stdout.splitlines():
        parts = line.split(None, 3)
        if len(parts) == 4 and parts[2] in "tT":
            found.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
    return sorted(found)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, program, commands = sys.argv[1], sys.argv[2], int(sys.argv[3])
    lines = collections.Counter()
    for address, count in instruction_counts(path, program).items():
        lines[address // LINE] += count
    if not lines:
        sys.exit(f"{path} counts no instruction of {program}")
    for label, least in (("once every 100 commands", commands / 100), ("once a command", commands)):
        hot = sorted(line for line, count in lines.items() if count >= least)
        span = (hot[-1] - hot[0] + 1) * LINE if hot else 0
        print(f"lines run at least {label}: {len(hot)} ({len(hot) * LINE} bytes), spanning {span} bytes")
    print()
    print("by function: lines run at least once every 100 commands, of its lines")
    for start, size, name in functions(program):
        own_lines = range(start // LINE, (start + max(size, 1) - 1) // LINE + 1)
        hot = sum(1 for line in own_lines if lines[line] >= commands / 100)
        if hot:
            print(f"  {hot:4d} of {len(own_lines):4d}  {name[:100]}")


if __name__ == "__main__":
    main()
