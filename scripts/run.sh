#!/usr/bin/env bash
# Builds Lintrel and starts the pad: the window when a display is there, otherwise the
# pad without a window (lintrel-eval) at the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

if [ -x build/bin/lintrel ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    exec build/bin/lintrel "$@"
fi
if [ -x build/bin/lintrel-eval ]; then
    if [ -x build/bin/lintrel ]; then
        echo "No display here: starting the pad without a window (Ctrl-D ends it)." >&2
    fi
    exec build/bin/lintrel-eval "$@"
fi
echo "Lintrel's library is built; the pad itself is not there yet." >&2
exit 1
