#!/usr/bin/env bash
# The program against its floor, on realistic batches of 10^3, 2 x 10^5 and
# 10^6 commands with the report to a file, and on the 2 x 10^5-command one
# also to a pipe and to /dev/null (a device, which the floor is given one
# write a line, as the program hands its lines over): median wall and cpu
# ratios, both peak resident sets and that of /bin/true, the context
# switches (to a pipe, the reader's wake-ups); on that batch again to a file
# and to a pipe against a floor that spends the program's user time before
# each write (pair_runner --floor-spend auto); then the guard of
# the 10^6-command report's bytes, and the micro-benchmarks, with what each
# frame left open across a write costs the returns after it. With --rounded,
# on 2 x 10^5 commands, the program of a build with the rounded tangent
# against this one's, on the realistic batch and on two batches of nothing
# but polygon commands (generate_batch --mix polygons: sides 3 to 12; and
# --mix polygons-distinct: no count of sides repeats, so that the rounded
# tangent's cache never serves a command).
#
#   bench/run_bench.sh BUILD_DIR [--pairs N] [--sizes "N1 N2 ..."] [--no-micro]
#                                [--record] [--env NAME=VALUE]...
#                                [--rounded ROUNDED_BUILD_DIR]
#
# BUILD_DIR is a release build configured with -DSTERVOLR_BENCH=ON.
# ROUNDED_BUILD_DIR is a release build of the program configured as
# BUILD_DIR is and with -DSTERVOLR_TANGENT=rounded: its program and this
# one, which has the x87's hardware tangent, run in pairs on the batch of
# $TANGENT_COMMANDS commands, where both must give the same report bytes;
# the ratio rounded/hardware is what the rounded tangent costs. Over the
# mpfr backend, which has the rounded tangent only, it is not run.
# The batches are `generate_batch --seed 1 --commands N --mix realistic`.
# PIPE_COMMANDS: the size of the runs to a pipe and to /dev/null.
# The guard, bench/report_1e6.sha256, holds the sha256 of the 10^6-command
# batch and of the program's report of it; a report that differs fails the
# run. --record writes it afresh from the program at hand: only for a change
# that is meant to alter the report, which none is.
# --env sets a variable for the program's runs (for example --env 87=Y);
# the runner spawns the program itself, so no shell can drop it.
# The work files (up to some 600 MB) go to a directory under ${TMPDIR:-/tmp}
# that is removed at the end.
#
# Exit codes: 0 done and the report's bytes as recorded, 1 they are not,
# or the batch the guard was recorded on is no longer the one generated,
# or the two tangents gave different report bytes;
# 2 a wrong argument or a missing tool; 3 a run that failed.
set -euo pipefail

SEED=1
GUARDED_COMMANDS=1000000
TANGENT_COMMANDS=200000
PIPE_COMMANDS=200000
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
guard_file="$here/report_1e6.sha256"

usage() {
    echo "usage: $0 BUILD_DIR [--pairs N] [--sizes \"N1 N2 ...\"] [--no-micro] [--record] [--env NAME=VALUE]..." \
        "[--rounded ROUNDED_BUILD_DIR]" >&2
    exit 2
}

[[ $# -ge 1 ]] || usage
build=$(cd "$1" && pwd) || usage
shift
pairs=7
sizes="1000 200000 1000000"
micro=1
record=0
env_options=()
rounded_build=
while [[ $# -gt 0 ]]; do
    case $1 in
        --pairs) [[ $# -ge 2 ]] || usage; pairs=$2; shift 2 ;;
        --sizes) [[ $# -ge 2 ]] || usage; sizes=$2; shift 2 ;;
        --no-micro) micro=0; shift ;;
        --record) record=1; shift ;;
        --env) [[ $# -ge 2 ]] || usage; env_options+=(--env "$2"); shift 2 ;;
        --rounded) [[ $# -ge 2 ]] || usage; rounded_build=$(cd "$2" && pwd) || usage; shift 2 ;;
        *) usage ;;
    esac
done

program=$build/stervolr
floor=$build/bench/floor
runner=$build/bench/pair_runner
# The generator is built here, or by the tests when they are configured too.
generator=$build/bench/generate_batch
for candidate in "$build/tests/generate_batch" "$build/generate_batch"; do
    [[ -x $generator ]] || generator=$candidate
done
micro_benchmarks=$build/bench/micro_benchmarks
returns_after_write=$build/bench/returns_after_write
trampoline=$build/bench/exec_trampoline
rss_options=()
[[ -x $trampoline ]] && rss_options=(--trampoline "$trampoline")
for tool in "$program" "$floor" "$runner" "$generator"; do
    [[ -x $tool ]] || { echo "run_bench: $tool is missing (configure with -DSTERVOLR_BENCH=ON and build)" >&2; exit 2; }
done

# cached BUILD_DIR NAME: the value of a variable in the build's cache.
cached() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null || true
}
build_type=$(cached "$build" CMAKE_BUILD_TYPE)
[[ $build_type == Release ]] || echo "run_bench: warning: $build is a '${build_type:-unknown}' build, not Release" >&2

# The rounded tangent against the hardware one: only over the x87 backend.
rounded_program=
tangent_note=
if [[ -n $rounded_build ]]; then
    if [[ $(cached "$rounded_build" STERVOLR_TANGENT) != rounded ]]; then
        echo "run_bench: $rounded_build is not configured with -DSTERVOLR_TANGENT=rounded" >&2
        exit 2
    fi
    if [[ $(cached "$build" STERVOLR_ARITHMETIC) != x87 || $(cached "$build" STERVOLR_TANGENT) == rounded ]]; then
        tangent_note="tangent: not run ($build has no hardware tangent to compare with)"
    elif [[ $(cached "$rounded_build" STERVOLR_ARITHMETIC) != x87 ]]; then
        echo "run_bench: $rounded_build is not a build over the x87 backend" >&2
        exit 2
    elif [[ ! -x $rounded_build/stervolr ]]; then
        echo "run_bench: $rounded_build/stervolr is missing (build it)" >&2
        exit 2
    else
        rounded_program=$rounded_build/stervolr
        [[ $(cached "$rounded_build" CMAKE_BUILD_TYPE) == Release ]] ||
            echo "run_bench: warning: $rounded_build is not a Release build" >&2
        [[ " $sizes " == *" $TANGENT_COMMANDS "* ]] ||
            tangent_note="tangent: not run ($TANGENT_COMMANDS commands is not among the sizes)"
    fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/stervolr-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "StervolR benchmark: $program"
[[ -z $rounded_program ]] || echo "with the rounded tangent: $rounded_program"
echo "realistic batches, seed $SEED, $pairs pairs (program, floor, ...) each"
if [[ ${#rss_options[@]} -gt 0 ]]; then
    "$runner" --rss-only /bin/true "${rss_options[@]}" "${env_options[@]}"
fi

guard_status=0
[[ " $sizes " == *" $GUARDED_COMMANDS "* ]] || echo "report guard: not run ($GUARDED_COMMANDS commands is not among the sizes)"
[[ -z $tangent_note ]] || echo "$tangent_note"
for commands in $sizes; do
    dir=$work/$commands
    mkdir -p "$dir"
    "$generator" --seed "$SEED" --commands "$commands" --mix realistic > "$dir/batch.txt"
    "$runner" --program "$program" --floor "$floor" --input "$dir/batch.txt" --work "$dir" \
        --pairs "$pairs" --label "$commands commands" "${rss_options[@]}" "${env_options[@]}" || exit 3
    rm -f "$dir/floor.out"
    if [[ $commands == "$PIPE_COMMANDS" ]]; then
        for to in pipe null; do
            mkdir -p "$dir/$to"
            "$runner" --program "$program" --floor "$floor" --input "$dir/batch.txt" --work "$dir/$to" --to "$to" \
                --pairs "$pairs" --label "$commands commands" "${rss_options[@]}" "${env_options[@]}" || exit 3
            rm -rf "${dir:?}/$to"
        done
        # The same to a file and to a pipe against a floor that spends the
        # program's user time before each write: what remains above 1 is
        # the program's own cost in the system; the rest of the ratios
        # above is what any program that computes between its writes pays
        # there (to a pipe, the reader's sleeps and the writes' wake-ups).
        for to in file pipe; do
            mkdir -p "$dir/spend"
            "$runner" --program "$program" --floor "$floor" --input "$dir/batch.txt" --work "$dir/spend" --to "$to" \
                --floor-spend auto --pairs "$pairs" --label "$commands commands, the floor computing between its writes" \
                "${rss_options[@]}" "${env_options[@]}" || exit 3
            rm -rf "$dir/spend"
        done
    fi

    if [[ -n $rounded_program && $commands == "$TANGENT_COMMANDS" ]]; then
        for mix in realistic polygons polygons-distinct; do
            mkdir -p "$dir/tangent"
            tangent_batch=$dir/batch.txt
            if [[ $mix != realistic ]]; then
                tangent_batch=$dir/tangent/batch.txt
                "$generator" --seed "$SEED" --commands "$commands" --mix "$mix" > "$tangent_batch"
            fi
            tangent_status=0
            "$runner" --program "$rounded_program" --versus "$program" --input "$tangent_batch" --work "$dir/tangent" \
                --pairs "$pairs" \
                --label "$commands commands ($mix), rounded tangent (program) against hardware tangent (versus)" \
                "${rss_options[@]}" "${env_options[@]}" || tangent_status=$?
            case $tangent_status in
                0) ;;
                1) echo "tangent: THE TWO TANGENTS GAVE DIFFERENT REPORT BYTES ($mix)" >&2; guard_status=1 ;;
                *) exit 3 ;;
            esac
            rm -rf "$dir/tangent"
        done
    fi

    if [[ $commands == "$GUARDED_COMMANDS" ]]; then
        batch_hash=$(sha256sum < "$dir/batch.txt" | cut -d' ' -f1)
        report_hash=$(sha256sum < "$dir/program.out" | cut -d' ' -f1)
        if [[ $record == 1 ]]; then
            printf '%s  batch_1e6.txt\n%s  report_1e6.txt\n' "$batch_hash" "$report_hash" > "$guard_file"
            echo "report guard: recorded $report_hash in $guard_file"
        elif [[ ! -f $guard_file ]]; then
            echo "report guard: $guard_file is missing (run with --record once)" >&2
            guard_status=1
        else
            recorded_batch=$(awk '$2 == "batch_1e6.txt" { print $1 }' "$guard_file")
            recorded_report=$(awk '$2 == "report_1e6.txt" { print $1 }' "$guard_file")
            if [[ $batch_hash != "$recorded_batch" ]]; then
                echo "report guard: the generated batch is not the one the guard was recorded on" >&2
                echo "  batch sha256 $batch_hash, recorded $recorded_batch" >&2
                guard_status=1
            elif [[ $report_hash != "$recorded_report" ]]; then
                echo "report guard: THE REPORT BYTES CHANGED" >&2
                echo "  report sha256 $report_hash, recorded $recorded_report" >&2
                guard_status=1
            else
                echo "report guard: sha256 $report_hash as recorded"
            fi
        fi
    fi
    rm -rf "$dir"
done

if [[ $micro == 1 ]]; then
    if [[ -x $micro_benchmarks ]]; then
        echo
        echo "micro-benchmarks (one in-process run over the fake host: subtract the empty batch)"
        "$micro_benchmarks" --benchmark_min_time=0.2
    else
        echo "micro-benchmarks: not built (Google Benchmark not found)"
    fi
    if [[ -x $returns_after_write ]]; then
        echo
        echo "the returns after a 128-byte write to a file, by the frames left open across it (no_write: the floor)"
        "$returns_after_write"
    fi
fi

exit "$guard_status"
