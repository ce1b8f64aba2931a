# A private X desktop for the scripts that look at the window: sourced, not run.
#
# start_desktop DISPLAY SIZE FOLDER starts Xvfb on DISPLAY (":97") with a screen of SIZE
# ("1280x1024x24") and openbox on it, with their logs in FOLDER, adds both to the caller's
# array `pids` (which the caller's exit trap ends), exports DISPLAY, and returns once the
# window manager has taken the screen. It exits when Xvfb does not start.
start_desktop() {
    export DISPLAY=$1
    unset WAYLAND_DISPLAY
    Xvfb "$1" -screen 0 "$2" -nolisten tcp >"$3/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 || { echo "$0: Xvfb did not start on $1" >&2; exit 1; }
    HOME=$3 openbox >"$3/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
}
