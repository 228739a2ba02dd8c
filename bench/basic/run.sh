#!/bin/bash
# Times the Rugg/Feldman benchmarks bm1.bas ... bm8.bas on the built-in BASIC.
# Each program is typed in twice: once followed by RUN, once without; the
# difference in emulated cycles is the run itself, shown as seconds at 1 MHz.
#
#   bench/basic/run.sh [path/to/vantrel-run]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
runner=${1:-build/src/runner/vantrel-run}
limit=4000000000

if [ ! -x "$runner" ]; then
    echo "no runner at $runner (give the built vantrel-run as argument)" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# cycles INPUTFILE OUTFILE: the emulated cycle count of one run
cycles() {
    "$runner" --basic --stats --max-cycles "$limit" <"$1" >"$2" 2>"$tmp/stats"
    sed -n 's/.*cycles=\([0-9]*\).*/\1/p' "$tmp/stats"
}

published=(1.3 8.5 16.0 17.8 19.1 28.6 44.8 10.7)
printf '%-5s %12s %10s %12s %8s\n' test cycles "s @1MHz" "Applesoft s" ratio
status=0
for n in 1 2 3 4 5 6 7 8; do
    bas="$here/bm$n.bas"
    cp "$bas" "$tmp/typed"
    { cat "$bas"; echo RUN; } >"$tmp/run"
    base=$(cycles "$tmp/typed" "$tmp/typed.out")
    full=$(cycles "$tmp/run" "$tmp/run.out")
    pub=${published[$((n - 1))]}
    if ! sed -n '/^RUN$/,$p' "$tmp/run.out" | grep -qx 'DONE'; then
        printf '%-5s %12s %10s %12s %8s\n' "BM$n" - FAILED "$pub" -
        sed -n '/^RUN$/,$p' "$tmp/run.out" | head -5 >&2
        status=1
        continue
    fi
    run=$((full - base))
    awk -v n="BM$n" -v c="$run" -v p="$pub" \
        'BEGIN { s = c / 1e6; printf "%-5s %12d %10.3f %12.1f %8.2f\n", n, c, s, p, s / p }'
done
exit $status
