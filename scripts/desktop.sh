# A private X desktop for the scripts that look at the window: sourced, not run.
#
# start_desktop SIZE FOLDER starts Xvfb with a screen of SIZE ("1280x1024x24") on a display
# number it picks itself (so that two scripts at once never share one), and openbox on it,
# with their logs in FOLDER; adds both to the caller's array `pids` (which the caller's exit
# trap ends), exports DISPLAY, and returns once the window manager has taken the screen. It
# exits with status 1 when either does not come up: a window without its manager cannot be
# maximised, moved or framed, and what a script then sees says nothing about the pad.
start_desktop() {
    unset WAYLAND_DISPLAY
    local number=$2/display.number
    : >"$number"
    # Xvfb writes the number it took to descriptor 3 once it listens.
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number" >"$2/xvfb.log" 2>&1 &
    pids+=($!)
    local xvfb=$!
    # Bounded waits for a machine that is very busy, not for a pause.
    for _ in $(seq 600); do
        [ -s "$number" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$number" ] || { echo "$0: Xvfb did not start:" >&2; cat "$2/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$(head -n 1 "$number")
    HOME=$2 openbox >"$2/openbox.log" 2>&1 &
    pids+=($!)
    local manager=$!
    for _ in $(seq 600); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$manager" 2>/dev/null || break
        sleep 0.1
    done
    echo "$0: openbox did not take the screen $DISPLAY:" >&2
    cat "$2/openbox.log" >&2
    exit 1
}
