#!/usr/bin/env bash
# Runs a command as a Qt program on the wayland platform, under a headless Wayland compositor
# (weston) of its own that is stopped afterwards.
# Usage: tests/qt/with_weston.sh COMMAND [ARG...]
set -euo pipefail
command -v weston >/dev/null || { echo "weston is missing (scripts/deps.sh test installs it)"; exit 1; }
run=$(mktemp -d)
chmod 700 "$run"
weston_pid=""
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$run"
}
trap cleanup EXIT
XDG_RUNTIME_DIR=$run weston --backend=headless-backend.so --no-config --socket=wayland-test \
    --idle-time=0 --width=1280 --height=800 >"$run/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 600); do  # bounded, for a very busy machine
    [ -S "$run/wayland-test" ] && break
    sleep 0.1
done
if [ ! -S "$run/wayland-test" ]; then
    cat "$run/weston.log"
    exit 1
fi
status=0
# In the sanitizer build: Mesa's EGL, which Qt's Wayland platform starts for its buffers, leaks
# from a driver it has unloaded again by the time the leaks are reported, so a leak's stack as
# the fast unwinder records it names no library at all, and no suppression can match it. The
# full unwinder records the callers too (scripts/lsan.supp).
if [ -n "${LSAN_OPTIONS:-}" ]; then
    export LSAN_OPTIONS="$LSAN_OPTIONS:fast_unwind_on_malloc=0"
fi
# A headless weston has no seat, and Qt 6.4 then crashes in its text-input support, which
# a desktop (with a keyboard) never reaches: the plain compose input method is asked for.
XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland QT_IM_MODULE=compose \
    "$@" || status=$?
exit "$status"
