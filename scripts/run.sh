#!/usr/bin/env bash
# Builds Lintrel and starts the pad: the window when a display is there, otherwise the
# pad without a window (lintrel-eval) at the terminal. The build is quiet unless it fails;
# then its whole output is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build -j "$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build failed; nothing was started." >&2
    exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/lintrel "$@"
fi
echo "No display here: starting the pad without a window (Ctrl-D ends it)." >&2
exec build/bin/lintrel-eval "$@"
