#!/usr/bin/env bash
# Runs two builds of the calculator on the same generated batches and
# compares their reports byte for byte and their exit codes.
#
#   batch_differential.sh PROGRAM_A PROGRAM_B GENERATOR BATCHES COMMANDS [SEED]
#
# Batch k (k = 0 .. BATCHES-1) is made with the seed SEED + k (SEED is 1 if
# not given) and COMMANDS commands: by GENERATOR (generate_batch, the
# realistic mix) for even k, and for odd k by the edge generator,
# generate_edge_batch beside GENERATOR (or EDGE_GENERATOR, also split into
# words unless it is a program's whole path), with the words of
# EDGE_OPTIONS after it (such as "--stops-per-million 500"), which stay
# apart from a path that may hold blanks.
# Both programs read it
# on standard input with the variable "87" removed from the environment, so
# each probes for its coprocessor as it would on a bare machine, and in a
# session of their own, so the banner goes to standard error and never to
# a terminal.
#
# PROGRAM_A, PROGRAM_B and GENERATOR are each split into words, so that a
# program can be given with the emulator that runs it:
#   "qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/stervolr"
# (no quoting inside them: a word is whatever lies between blanks). An
# argument that names a program file as it stands is that one word, blanks
# in its path and all.
#
# EXPLAINED_BY=PROGRAM_C: a batch on which A and B differ is run through C
# too; when C gives B's report and exit code, the difference is counted (the
# commands whose report lines differ), the seed is named, and the run goes
# on. So A is the x87
# build with the hardware tangent, B the mpfr build and C the x87 build with
# the rounded tangent: every difference that vanishes under C is the
# tangent's. The totals then give, for each mix, the count per 10^6 of the
# commands that ran.
#
# The totals count the commands that ran, by the title lines of the
# reports: an edge batch may stop before its end.
#
# At the first batch whose reports or exit codes differ, the batch, both
# reports, both standard errors and a note of the seed are kept in a folder
# that is named, the first differing line of each report is shown, and the
# script exits with 1. Otherwise it ends with the totals and exits with 0;
# 2 means a wrong argument or a generator that failed.
#
# RUN_LIMIT (seconds, default 300) bounds each run; a run that outlives it
# ends with the exit code of timeout(1), 124 or 137.
set -u

usage() {
  echo "usage: $0 PROGRAM_A PROGRAM_B GENERATOR BATCHES COMMANDS [SEED]" >&2
  exit 2
}

[ "$#" -eq 5 ] || [ "$#" -eq 6 ] || usage
# words_of NAME-OF-WORD-LIST ARGUMENT
words_of() {
  local -n list=$1
  if [ -f "$2" ] && [ -x "$2" ]; then
    list=("$2")
  else
    read -r -a list <<< "$2"
  fi
}
words_of program_a "$1"
words_of program_b "$2"
words_of generator "$3"
batches=$4
commands=$5
first_seed=${6:-1}
for number in "$batches" "$commands" "$first_seed"; do
  [[ $number =~ ^[0-9]+$ ]] || usage
done
if [ "${#program_a[@]}" -eq 0 ] || [ "${#program_b[@]}" -eq 0 ] || [ "${#generator[@]}" -eq 0 ]; then
  usage
fi
if [ -n "${EDGE_GENERATOR:-}" ]; then
  words_of edge_generator "$EDGE_GENERATOR"
else
  edge_generator=("$(dirname -- "${generator[0]}")/generate_edge_batch")
fi
if [ -n "${EDGE_OPTIONS:-}" ]; then
  read -r -a edge_options <<< "$EDGE_OPTIONS"
  edge_generator+=("${edge_options[@]}")
fi
program_c=()
if [ -n "${EXPLAINED_BY:-}" ]; then
  words_of program_c "$EXPLAINED_BY"
fi
for tool in "${program_a[0]}" "${program_b[0]}" "${generator[0]}" "${edge_generator[0]}" ${program_c[0]:+"${program_c[0]}"}; do
  command -v "$tool" > /dev/null || { echo "$0: $tool is not a program that can be run" >&2; exit 2; }
done
run_limit=${RUN_LIMIT:-300}

work=$(mktemp -d "${TMPDIR:-/tmp}/batch-differential.XXXXXX")
trap 'rm -rf "$work"' EXIT

# run_program NAME-OF-WORD-LIST RESULT-PREFIX: the program on the batch; its
# report in PREFIX.out, its standard error in PREFIX.err, and the exit code
# as the status.
run_program() {
  local -n words=$1
  timeout -k 5 "$run_limit" setsid -w env -u 87 "${words[@]}" \
    < "$work/batch.in" > "$2.out" 2> "$2.err"
}

# first_difference_offset FILE-A FILE-B: the 1-based offset of the first
# byte that differs, a byte past the end of the shorter file included.
first_difference_offset() {
  local said
  said=$(cmp -- "$1" "$2" 2>&1)
  if [[ $said =~ after\ byte\ ([0-9]+) ]]; then
    echo $((BASH_REMATCH[1] + 1))
  elif [[ $said =~ byte\ ([0-9]+) ]]; then
    echo "${BASH_REMATCH[1]}"
  else
    echo 1
  fi
}

# show_line FILE NUMBER: that line of a report, CR LF taken off and other
# control bytes and the bytes of code page 437 above 7Fh made visible.
show_line() {
  if [ "$2" -le "$(awk 'END { print NR }' "$1")" ]; then
    sed -n "$2{p;q}" "$1" | tr -d '\r' | cat -v
  else
    echo "(the report has ended)"
  fi
}

# commands_run FILE: how many commands a report shows, by their title lines.
commands_run() {
  LC_ALL=C awk '/^[A-Z][^>]*[(]/ { n++ } END { print n + 0 }' "$1"
}

# differing_commands FILE-A FILE-B: how many commands' reports differ. A
# command's report begins with its title line ("Cone (SA by slant height)",
# "Prism (Vol.):"), the one kind of line that starts with a capital, holds
# an opening parenthesis and no ">"; lines past the end of the shorter
# report count for the last command.
differing_commands() {
  LC_ALL=C awk -v other="$2" '
    {
      if ((getline line_b < other) <= 0) line_b = "\001(ended)"
      if ($0 ~ /^[A-Z][^>]*[(]/) command++
      if ($0 != line_b && !(command in differing)) { differing[command] = 1; count++ }
    }
    END {
      if ((getline line_b < other) > 0 && !(command in differing)) count++
      print count + 0
    }' "$1"
}

# report_difference SEED MIX CODE-A CODE-B: keeps the evidence and tells.
report_difference() {
  local seed=$1 mix=$2 code_a=$3 code_b=$4 kept offset line
  kept=$(mktemp -d "${TMPDIR:-/tmp}/batch-differential.seed-$seed.XXXXXX")
  cp "$work/batch.in" "$kept/batch.in"
  cp "$work/a.out" "$kept/a.out"
  cp "$work/b.out" "$kept/b.out"
  cp "$work/a.err" "$kept/a.err"
  cp "$work/b.err" "$kept/b.err"
  {
    echo "seed $seed, mix $mix, $commands commands"
    echo "generator: ${make_batch[*]}"
    echo "A: ${program_a[*]}: exit code $code_a"
    echo "B: ${program_b[*]}: exit code $code_b"
  } > "$kept/note.txt"
  echo "difference at seed $seed ($mix mix, $commands commands): exit codes $code_a (A) and $code_b (B)"
  if ! cmp -s "$work/a.out" "$work/b.out"; then
    offset=$(first_difference_offset "$work/a.out" "$work/b.out")
    line=$(( $(head -c "$((offset - 1))" "$work/a.out" | tr -cd '\n' | wc -c) + 1 ))
    echo "first difference of the reports at byte $offset, line $line:"
    echo "  A: $(show_line "$work/a.out" "$line")"
    echo "  B: $(show_line "$work/b.out" "$line")"
  else
    echo "the reports are the same"
  fi
  echo "batch, reports and standard errors kept in $kept"
}

declare -A exit_codes=() explained_commands=() explained_batches=() run_commands=()
explained_commands[realistic]=0
explained_commands[edge]=0
explained_batches[realistic]=0
explained_batches[edge]=0
run_commands[realistic]=0
run_commands[edge]=0
batch_bytes=0
report_bytes=0
realistic_batches=0
edge_batches=0
for ((k = 0; k < batches; k++)); do
  seed=$((first_seed + k))
  if ((k % 2 == 0)); then
    mix=realistic
    realistic_batches=$((realistic_batches + 1))
  else
    mix=edge
    edge_batches=$((edge_batches + 1))
  fi
  if [ "$mix" = realistic ]; then
    make_batch=("${generator[@]}" --seed "$seed" --commands "$commands" --mix realistic)
  else
    make_batch=("${edge_generator[@]}" --seed "$seed" --commands "$commands")
  fi
  if ! "${make_batch[@]}" > "$work/batch.in"; then
    echo "$0: the generator failed at seed $seed" >&2
    exit 2
  fi
  run_program program_a "$work/a"
  code_a=$?
  run_program program_b "$work/b"
  code_b=$?
  if [ "${#program_c[@]}" -gt 0 ] && { [ "$code_a" != "$code_b" ] || ! cmp -s "$work/a.out" "$work/b.out"; }; then
    run_program program_c "$work/c"
    code_c=$?
    if [ "$code_c" = "$code_b" ] && cmp -s "$work/c.out" "$work/b.out"; then
      differing=$(differing_commands "$work/a.out" "$work/b.out")
      explained_commands[$mix]=$((explained_commands[$mix] + differing))
      explained_batches[$mix]=$((explained_batches[$mix] + 1))
      if [ "$differing" = 1 ]; then noun="command differs"; else noun="commands differ"; fi
      echo "seed $seed ($mix mix): $differing $noun, each gone under C"
      # B's exit code stands for the batch, A's report for its bytes.
      code_a=$code_b
      cp "$work/b.out" "$work/a.out"
    else
      echo "C (${program_c[*]}) does not give B's bytes: the difference is not the tangent's"
    fi
  fi
  if [ "$code_a" != "$code_b" ] || ! cmp -s "$work/a.out" "$work/b.out"; then
    report_difference "$seed" "$mix" "$code_a" "$code_b"
    echo "differential: $k passed, 1 failed"
    exit 1
  fi
  exit_codes[$code_a]=$((${exit_codes[$code_a]:-0} + 1))
  run_commands[$mix]=$((run_commands[$mix] + $(commands_run "$work/b.out")))
  batch_bytes=$((batch_bytes + $(stat -c %s "$work/batch.in")))
  report_bytes=$((report_bytes + $(stat -c %s "$work/a.out")))
done

codes_seen=
for code in $(printf '%s\n' "${!exit_codes[@]}" | sort -n); do
  codes_seen+=" $code (${exit_codes[$code]})"
done
echo "batches: $batches ($realistic_batches realistic, $edge_batches edge), seeds $first_seed to $((first_seed + batches - 1))"
echo "commands run: $((run_commands[realistic] + run_commands[edge])) of $((batches * commands)) in the batches" \
  "(an edge batch may stop before its end), batch bytes: $batch_bytes, report bytes compared: $report_bytes"
echo "exit codes, each the same from both programs:${codes_seen:- none}"
if [ "${#program_c[@]}" -gt 0 ]; then
  echo "differences of A and B, each gone under C (${program_c[*]}):"
  for counted_mix in realistic edge; do
    mix_commands=${run_commands[$counted_mix]}
    awk -v mix="$counted_mix" -v n="${explained_commands[$counted_mix]}" -v b="${explained_batches[$counted_mix]}" \
        -v total="$mix_commands" 'BEGIN {
      printf "  %s: %d of %d commands run differ, in %d of the batches: %.1f per 10^6 commands\n",
             mix, n, total, b, (total > 0 ? n * 1e6 / total : 0) }'
  done
fi
echo "differential: $batches passed, 0 failed"
