# The parts of a round that kill_display.sh and kill_display_file.sh share: sourced, not run.
#
# Sourcing it makes the folder `tmp`, which the exit trap removes once it has ended the pad
# and the X server still running.
# start_display HOME starts Xvfb on a display number it picks itself, its log in HOME, sets
# `xvfb` to its process and exports DISPLAY; exits with status 1 when it does not come up.
# wait_for_window PATTERN HOME waits until the pad (process `pad`, its output in HOME/pad.log)
# shows a window whose name matches PATTERN, and sets `window`; exits with status 1 when it
# shows none. type_and_enter types "7*104" into `window` and presses Enter.
tmp=$(mktemp -d)
xvfb=""
pad=""
cleanup() {
    [ -n "$pad" ] && kill -9 "$pad" 2>/dev/null
    [ -n "$xvfb" ] && kill -9 "$xvfb" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

start_display() {
    local home=$1
    exec 3> >(cat >"$home/display")
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
    xvfb=$!
    exec 3>&-
    for _ in $(seq 600); do [ -s "$home/display" ] && break; sleep 0.1; done
    [ -s "$home/display" ] || { echo "Xvfb did not start" >&2; cat "$home/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$(head -n 1 "$home/display")
}

wait_for_window() {
    local pattern=$1 home=$2
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] || ! kill -0 "$pad" 2>/dev/null && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "the pad showed no window:" >&2
        head -n 20 "$home/pad.log" >&2
        exit 1
    fi
}

type_and_enter() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.3
    xdotool type --delay 15 '7*104'
    xdotool key Return
}
