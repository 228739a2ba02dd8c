#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need
# (desktop-file-utils and appstream validate the installed desktop files).
# With --fuzz also clang and its libFuzzer, for the fuzz targets (CI).
# Does nothing when every package is already present.
set -euo pipefail

packages=(
  build-essential
  cmake
  qt6-base-dev
  qt6-base-dev-tools
  libqscintilla2-qt6-dev
  zlib1g-dev
  libgl-dev
  cc65
  fonts-dejavu-core
  desktop-file-utils
  appstream
)
if [ "${1:-}" = --fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "error: packages are missing (${missing[*]}) and neither root nor sudo is available" >&2
    exit 1
  fi
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
