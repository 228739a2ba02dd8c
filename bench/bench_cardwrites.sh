#!/usr/bin/env bash
# Card writes in a loop, against the same loop without the device call.
#
#   bench/bench_cardwrites.sh [-c cycles] [build-dir]
#
# Runs raw programs in vantrel-run with the CFFA1 device on a fresh card
# (4096-byte blocks) and prints emulated MHz for each:
#   format   LDX #$2E; JSR $900C; JMP $2000           (formats the card)
#   write    LDX #$20; JSR $900C; INC $3000; JMP loop  (saves a 256-byte file)
#   trap     LDX #$10; JSR $900C; JMP $2000           (a device call that only
#            starts a listing: the cost of the call trap itself)
# and each again with JSR $9006 (the device's RTS stub: same instructions and
# cycles, no device work) as the baseline, then the ratio device/baseline and
# the device loop's speed against the 1 MHz of the real-time machine.
set -euo pipefail
cycles=2000000
while getopts c: opt; do
    case $opt in
    c) cycles=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
build=${1:-build}
run="$build/src/runner/vantrel-run"
[ -x "$run" ] || { echo "no $run: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# $2000: format loop.
format() { printf "\xA2\x2E\x20$1\x4C\x00\x20"; }
# $2000: directory start loop.
trap() { printf "\xA2\x10\x20$1\x4C\x00\x20"; }
# $2000: buffer $3000, name at $2041 ("BENCH"), 256 bytes; loop at $2014.
write() {
    printf '\xA9\x00\x85\x00\xA9\x30\x85\x01\xA9\x40\x85\x02\xA9\x20\x85\x03\xA9\x01\x85\x0A'
    printf "\xA2\x20\x20$1\xEE\x00\x30\x4C\x14\x20"
    head -c $((0x40 - 0x1D)) /dev/zero
    printf '\xFFBENCH\x00'
}

mhz() { # program file -> emulated MHz
    rm -f "$work/c.kmc"
    "$run" --cffa1 --card "$work/c.kmc" --max-cycles "$cycles" --stats "$1" 2>&1 >/dev/null |
        sed -n 's/.* mhz=\([0-9.]*\) .*/\1/p'
}

printf '%-8s %12s %12s %8s %10s\n' loop device_mhz base_mhz ratio vs_1mhz
for kind in format write trap; do
    $kind '\x0C\x90' >"$work/$kind.bin"
    $kind '\x06\x90' >"$work/$kind-base.bin"
    dev=$(mhz "$work/$kind.bin")
    base=$(mhz "$work/$kind-base.bin")
    awk -v k="$kind" -v d="$dev" -v b="$base" \
        'BEGIN { printf "%-8s %12.2f %12.2f %7.1f%% %9.1fx\n", k, d, b, 100 * d / b, d }'
done
