#!/usr/bin/env bash
# Builds Lintrel and makes its Debian package, build/lintrel_<version>_<arch>.deb, holding
# the two programs, the desktop entry, icons, AppStream metadata, the MIME type of pad files,
# man pages and the shell completion of lintrel-eval.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
cmake --build build --target package
