#!/bin/bash
# Host instructions per emulated cycle under callgrind, for our core and for
# sim65 on the same guests.
# usage: bench/callgrind.sh [-n cycles] [-a] [build-dir]   (default: ./build)
#   -n  emulated cycles per run (default 30000000)
#   -a  also print the core's costliest functions (Exec<$op,...> is one
#       opcode's handler) and source lines
set -euo pipefail

cycles=30000000
annotate=0
while getopts "n:a" opt; do
    case $opt in
    n) cycles=$OPTARG ;;
    a) annotate=1 ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
build=${1:-build}
bench=$build/bench/bench_core6502
debugger=$build/bench/bench_debugger
sieve_sim=$build/bench/sim65/sieve.sim
workload_sim=$build/bench/bench_workload_sim65.bin
for f in "$bench" "$debugger" "$sieve_sim" "$workload_sim"; do
    [ -e "$f" ] || { echo "missing $f (build bench_core6502 and bench_debugger)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

totals() { awk '/^totals:/ { print $2 }' "$1"; }

# Self cost of one function, from callgrind_annotate's function list.
self_cost() { # out-file function
    callgrind_annotate --inclusive=no --threshold=100 "$1" |
        awk -v f=":$2 " 'index($0, f) && !n { n = $1; gsub(",", "", n) } END { print n + 0 }'
}

printf "%-9s %-13s %11s %13s %9s %s\n" runner guest cycles Ir Ir/cycle "(M6502_step alone)"

# Only bench_step_loop (the driver's stepping loop and all it calls) is
# collected, so loading and start-up are left out.
core_run() { # name guest bench-options...
    local name=$1 guest=$2
    shift 2
    local out=$work/$name.out
    local line
    line=$(valgrind --tool=callgrind --callgrind-out-file="$out" \
        --toggle-collect=bench_step_loop "$bench" --only empty --quiet --cycles "$cycles" "$@" \
        2>/dev/null)
    local ran ir loop
    ran=$(echo "$line" | tr ' ' '\n' | awk -F= '$1 == "cycles" { print $2 }')
    ir=$(totals "$out")
    loop=$(self_cost "$out" bench_step_loop)
    awk -v g="$guest" -v c="$ran" -v i="$ir" -v l="${loop:-0}" 'BEGIN {
        printf "%-9s %-13s %11d %13d %9.2f (%.2f)\n", "core6502", g, c, i, i / c, (i - l) / c }'
}

# sim65 stops with -x after the given cycles; the Ir of a 1000-cycle run
# (loading and start-up) is taken off.
sim65_run() { # name guest file
    local base full
    valgrind --tool=callgrind --callgrind-out-file="$work/$1.base" sim65 -x 1000 "$3" \
        >/dev/null 2>&1 || true
    valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" sim65 -x "$cycles" "$3" \
        >/dev/null 2>&1 || true
    base=$(totals "$work/$1.base")
    full=$(totals "$work/$1.out")
    awk -v g="$2" -v c="$cycles" -v b="$base" -v f="$full" 'BEGIN {
        printf "%-9s %-13s %11d %13d %9.2f\n", "sim65", g, c, f - b, (f - b) / (c - 1000) }'
}

core_run workload "asm workload"
core_run sieve "cc65 sieve" --sieve
sim65_run sim_sieve "cc65 sieve" "$sieve_sim"
sim65_run sim_workload "asm workload" "$workload_sim"

# The machine's way of running one core (the binding's RunFor, the core's
# batched run), counted from bench_run on: nothing set; ten breakpoints and
# two watchpoints; the history on (Ir per instruction, on a tenth of the
# cycles).
machine_run() { # guest mode cycles
    local out=$work/machine-$1-$2.out
    local line
    line=$(valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect=bench_run \
        "$debugger" --guest "$1" --mode "$2" --cycles "$3" 2>/dev/null) || return 0
    local ran n ir
    ran=$(echo "$line" | tr ' ' '\n' | awk -F= '$1 == "cycles" { print $2 }')
    n=$(echo "$line" | tr ' ' '\n' | awk -F= '$1 == "instructions" { print $2 }')
    ir=$(totals "$out")
    awk -v g="$1" -v m="$2" -v c="$ran" -v n="$n" -v i="$ir" 'BEGIN {
        printf "%-17s %-9s %11d %13d %9.2f  %.1f Ir per instruction\n", "machine " m, g, c, i,
            i / c, i / n }'
}
echo
printf "%-17s %-9s %11s %13s %9s\n" run guest cycles Ir Ir/cycle
for guest in dormann workload sieve; do
    for mode in plain debug; do machine_run $guest $mode "$cycles"; done
    machine_run $guest history $((cycles / 10))
done

if [ "$annotate" = 1 ]; then
    for name in workload sieve; do
        out=$work/$name.out
        callgrind_annotate --auto=yes --context=0 "$out" >"$work/$name.txt" 2>/dev/null
        echo
        echo "== core6502 on the $name: costliest functions (self Ir) =="
        callgrind_annotate --inclusive=no "$out" |
            sed -n '/file:function/,$p' | sed -n '3,14p' |
            sed -e 's| \[.*\]$||' -e 's|[^ ]*/||' -e 's|int (anonymous namespace)::||' \
                -e 's|(anonymous namespace)::||' -e 's|(TCoreRecord\*[^)]*)||' |
            perl -pe 's/Exec<(\d+),/sprintf("Exec<\$%02X,", $1)/e'
        echo
        echo "== core6502 on the $name: opcodes by Ir spent in their handlers (inclusive) =="
        # The calls into the handlers, as callgrind lists them under the
        # dispatching line: "<Ir> (<share>) => ...Exec<op, ...>(...) (<calls>x)".
        perl -ne '
            $on = /core6502\.cpp/ if /^-- Auto-annotated source:/;
            next unless $on && /^\s*([\d,]+) \(\s*[\d.]+%\)\s+=>.*Exec<(\d+),.*\(([\d,]+)x\)/;
            my ($ir, $op, $n) = ($1, $2, $3); s/,//g for $ir, $n;
            $cost{$op} += $ir; $calls{$op} += $n; $total += $ir;
            END {
                printf "%4s %12s %12s %8s %6s\n", "op", "executed", "Ir", "Ir/exec", "share";
                for my $op ((sort { $cost{$b} <=> $cost{$a} } keys %cost)[0 .. 14]) {
                    next unless defined $op;
                    printf " \$%02X %12d %12d %8.1f %5.1f%%\n", $op, $calls{$op}, $cost{$op},
                        $cost{$op} / $calls{$op}, 100 * $cost{$op} / $total;
                }
            }' "$work/$name.txt"
        echo
        echo "== core6502 on the $name: costliest lines of core6502.cpp =="
        awk '/^-- Auto-annotated source:/ { on = index($0, "core6502.cpp") > 0; next }
             on && /^-- line [0-9]+ -/ { line = $3; next }
             on && /^ *[0-9,]+ \( *[0-9.]+%\)/ && !/=>|events annotated/ {
                 n = $1; gsub(",", "", n); src = $0
                 sub(/^ *[0-9,]+ \( *[0-9.]+%\) */, "", src)
                 printf "%12d  %5s  %s\n", n, line, src }' "$work/$name.txt" |
            sort -rn | head -20
    done
fi
