#!/usr/bin/env bash
# Sets everything up, builds, and starts the program in workspace/.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/configure-build.sh
mkdir -p workspace
cd workspace
exec ../build/src/app/vantrel "$@"
