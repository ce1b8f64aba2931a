#!/usr/bin/env bash
# Builds Lintrel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
echo "Lintrel is built. The window and the terminal evaluator are not there yet;"
echo "today the build runs the library's tests: ctest --test-dir build"
