#!/usr/bin/env bash
# Sets everything up, builds the program, and starts it in workspace/.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/configure-build.sh vantrel
mkdir -p workspace
cd workspace
exec ../build/src/app/vantrel "$@"
