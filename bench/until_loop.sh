#!/bin/bash
# Host instructions per emulated cycle of vantrel-run on the workload, with
# and without --until-loop, under callgrind (load does not change the counts).
# usage: bench/until_loop.sh [-n cycles] [build-dir]   (default: ./build)
set -euo pipefail

cycles=30000000
while getopts "n:" opt; do
    case $opt in
    n) cycles=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
build=${1:-build}
runner=$build/src/runner/vantrel-run
workload=$build/bench/bench_workload.bin
for f in "$runner" "$workload"; do
    [ -e "$f" ] || { echo "missing $f (build vantrel-run and bench_core6502)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Total Ir of one run stopped by --max-cycles.
ir() { # cycles options...
    local n=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$runner" --load 0x0800 \
        --max-cycles "$n" "$@" "$workload" >/dev/null 2>&1 || true
    awk '/^totals:/ { print $2 }' "$work/out"
}

# Start-up is taken off with a 1000-cycle run of each.
printf "%-14s %11s %9s\n" run cycles Ir/cycle
for option in "" --until-loop; do
    base=$(ir 1000 $option)
    full=$(ir $((cycles + 1000)) $option)
    awk -v o="${option:-plain}" -v c="$cycles" -v b="$base" -v f="$full" 'BEGIN {
        printf "%-14s %11d %9.2f\n", o, c, (f - b) / c }'
done
