#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one from its seed
# corpus for a while.
#
#   fuzz/run.sh [-t seconds-per-target] [target ...]
#
# Targets: savestate cardfile cffa1 helpurl parsenumber debuginfo cdeclarations
# breakcondition labelfile progress settings (default: all).
# Inputs found along the way are kept in build-fuzz/fuzz/corpus/<target>/; an
# input that breaks a target is written to build-fuzz/fuzz/crash-* and the
# script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=30
while getopts t: opt; do
    case $opt in
    t) seconds=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(savestate cardfile cffa1 helpurl parsenumber
    debuginfo cdeclarations breakcondition labelfile progress settings)

./scripts/install-deps.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANTREL_FUZZ=ON -DVANTREL_SANITIZE=address,undefined
cmake --build build-fuzz --parallel "$(nproc)" --target fuzz

out="$PWD/build-fuzz/fuzz" # absolute: the targets work in a folder of their own
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
    mkdir -p "$out/corpus/$t"
    echo "== fuzz_$t for ${seconds} s"
    "$out/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/crash-$t-" \
        "$out/corpus/$t" "$out/seeds/$t"
done
