#!/usr/bin/env bash
# Installs the Debian packages Lintrel needs, only those that are missing.
# Usage: scripts/deps.sh [build|test|bench]   (test adds what the test run needs, bench what
# the benchmarks under bench/ use: an X server and window manager, valgrind, bc, and
# SpeedCrunch as a yardstick)
set -euo pipefail

packages=(cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libgl-dev libsqlite3-dev libedit-dev)
if [ "${1:-build}" = test ]; then
    packages+=(clang libclang-rt-14-dev xvfb xauth)
fi
if [ "${1:-build}" = bench ]; then
    packages+=(libx11-dev xvfb x11-utils openbox valgrind bc time speedcrunch)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
