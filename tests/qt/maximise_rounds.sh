#!/usr/bin/env bash
# Rounds of: start the pad (maximised, as it was closed), un-maximise it, maximise it again and
# close it with Escape, under openbox on a private Xvfb. The window keys must not drift: the
# normal rectangle stays as stored, and the frame keys keep the normal window's frame, not the
# border-less one of a maximised window. The pad starts from keys an earlier build left: a
# maximised window's frame stored as the frame.
#
#   tests/qt/maximise_rounds.sh [-n ROUNDS] [-b BUILD_DIR]
#
# Exit status 0 when nothing drifted, 1 otherwise, 77 when a tool is missing.
set -euo pipefail
rounds=3
build=build
while getopts "n:b:" opt; do
    case $opt in
        n) rounds=$OPTARG ;;
        b) build=$OPTARG ;;
        *) exit 2 ;;
    esac
done
for tool in Xvfb openbox xdotool wmctrl xprop xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "maximise_rounds.sh: $tool is missing" >&2; exit 77; }
done
bin=$(cd "$build/bin" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
pids=()
cleanup() {
    pkill -P $$ -x lintrel 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM

# shellcheck source=../../scripts/desktop.sh
. "$source_dir/scripts/desktop.sh"
start_desktop 1280x1024x24 "$tmp"

settings=$tmp/config/Quorvelmark/lintrel/Settings.cfg
mkdir -p "$(dirname "$settings")"
printf "Root {\r\n\tWindow {\r\n\t\tX = '245'\r\n\t\tY = '271'\r\n\t\tW = '610'\r\n\t\tH = '418'\r\n\t\tFrameW = '0'\r\n\t\tFrameH = '19'\r\n\t\tMaximized = '1'\r\n\t}\r\n\tText {\r\n\t\tLine_0 = '1+1'\r\n\t\tLines = '1'\r\n\t}\r\n}\r\n" >"$settings"

keys() {
    grep -oE "^\s*(X|Y|W|H|FrameW|FrameH|Maximized) = '-?[0-9]+'" "$settings" | tr -d " \t'\r" | tr '\n' ' '
}
# Waits until the window's maximised state is $2 (1 or 0), asking the window manager for it
# (again every two seconds: a request that comes while the window still maps can be lost)
# when $3 is "ask".
maximised() {
    for i in $(seq 0 399); do
        if xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED_VERT; then now=1; else now=0; fi
        [ "$now" = "$2" ] && { sleep 0.3; return 0; }
        if [ "${3:-}" = ask ] && [ $((i % 20)) -eq 0 ]; then
            if [ "$2" = 1 ]; then action=add; else action=remove; fi
            wmctrl -i -r "$1" -b "$action,maximized_vert,maximized_horz"
        fi
        sleep 0.1
    done
    echo "the window's maximised state did not become $2" >&2
    return 1
}
# Says why a round failed, with what the pad said, and ends the script.
give_up() {
    echo "round $round: $1" >&2
    cat "$tmp/pad.log" >&2
    exit 1
}

failed=0
normal=""
for round in $(seq "$rounds"); do
    HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_CONFIG_DIRS=$tmp/none XDG_RUNTIME_DIR=$tmp \
        "$bin/lintrel" >"$tmp/pad.log" 2>&1 &
    pad=$!
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --name '^Lintrel II$' 2>/dev/null | tail -1) || true
        [ -n "$window" ] && break
        kill -0 "$pad" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] || give_up "no window"
    # Managed by the window manager (it has put its frame around the window) before anything
    # is asked of it: a request about a window it does not manage yet is dropped.
    framed=0
    for _ in $(seq 600); do
        xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && { framed=1; break; }
        sleep 0.1
    done
    [ "$framed" = 1 ] || give_up "the window manager did not frame the window"
    maximised "$window" 1 || give_up "not maximised as it was closed"
    maximised "$window" 0 ask || give_up "not un-maximised"
    maximised "$window" 1 ask || give_up "not maximised again"
    xdotool key Escape
    # Escape closes the pad; it must end as a closed pad does, with status 0 (a sanitizer's
    # report at exit ends it otherwise).
    status=0
    timeout 120 tail --pid="$pad" -f /dev/null || give_up "Escape did not close the pad"
    wait "$pad" || status=$?
    [ "$status" = 0 ] || give_up "the pad ended with status $status"
    got=$(keys)
    echo "round $round: $got"
    [ -n "$normal" ] || normal=$got
    case "$got" in
        "X=245 Y=271 W=610 H=418 "*) ;;
        *) echo "round $round: the normal rectangle drifted"; failed=1 ;;
    esac
    [ "$got" = "$normal" ] || { echo "round $round: the keys changed since round 1"; failed=1; }
done
exit "$failed"
