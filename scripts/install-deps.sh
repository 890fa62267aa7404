#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: does nothing when everything is present. Needs root for apt-get.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libicu-dev libxerces-c-dev
  clang libclang-rt-dev
  tzdata
  # --- pal gui
  qt6-base-dev libgl-dev fonts-dejavu-core
  # --- end
  libproj-dev libgeographiclib-dev
  # --- link
  libusb-1.0-0-dev
  # --- end
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
