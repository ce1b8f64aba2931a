#!/usr/bin/env bash
# A pad file as a user meets it, under openbox on a private Xvfb: `lintrel budget.lintrel`
# opens an empty pad titled with the file; costs and sum() typed with Enter, then Ctrl+S, are
# in the file as lines and results; a second start on the same file (through a link) brings
# that window forward and opens no other; Ctrl+N opens a second window beside it, Escape
# closes each. Every wait is for the event it waits for, bounded for a very busy machine.
#
#   tests/qt/file_pad_round.sh [-b BUILD_DIR]
#
# Exit status 0 when every step held, 1 otherwise (saying which), 77 when a tool is missing.
set -euo pipefail
build=build
while getopts "b:" opt; do
    case $opt in
        b) build=$OPTARG ;;
        *) exit 2 ;;
    esac
done
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "file_pad_round.sh: $tool is missing" >&2; exit 77; }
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
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$tmp/run" "$tmp/money"
chmod 700 "$tmp/run"
file=$tmp/money/budget.lintrel
ln -s money/budget.lintrel "$tmp/link.lintrel"

fail() {
    echo "file_pad_round.sh: $*" >&2
    exit 1
}
# The pad's visible windows whose name matches $1 (an extended regular expression), one id a
# line. The names are read as the window manager shows them (_NET_WM_NAME, UTF-8).
windows() {
    local id
    for id in $(xdotool search --onlyvisible --class lintrel 2>/dev/null || true); do
        xdotool getwindowname "$id" 2>/dev/null | grep -Eq "$1" && echo "$id"
    done
    return 0
}
# Waits until $2 windows match $1.
wait_windows() {
    for _ in $(seq 600); do
        [ "$(windows "$1" | wc -l)" -eq "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
# Waits until the file holds $1.
wait_file() {
    for _ in $(seq 600); do
        [ -f "$file" ] && [ "$(cat "$file")" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

(cd "$tmp/money" && exec "$bin/lintrel" budget.lintrel) >"$tmp/pad.log" 2>&1 &
pad=$!
wait_windows '^budget\.lintrel — Lintrel II$' 1 || fail "no window titled with the file"
[ ! -e "$file" ] || fail "the file was made before anything was typed"
window=$(windows '^budget\.lintrel')
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
for line in 'rent = 950' 'power = 61.5' 'rent' 'power' 'sum()'; do
    xdotool type --delay 10 "$line"
    xdotool key Return
done
xdotool key ctrl+s
expected=$(printf 'rent = 950\npower = 61.5\nrent\n950\npower\n61.5\nsum()\n1011.5\n')
wait_file "$expected" || { cat -A "$file" >&2; fail "the file does not hold the lines and results"; }

# One window per file, however it is named: the second start hands over and ends.
timeout 60 "$bin/lintrel" "$tmp/link.lintrel" || fail "a second start on the file failed"
sleep 0.5
[ "$(windows '^budget\.lintrel' | wc -l)" -eq 1 ] || fail "a second window on the file"

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key ctrl+n
wait_windows '^Untitled — Lintrel II$' 1 || fail "Ctrl+N opened no window"
untitled=$(windows '^Untitled')
xdotool windowactivate --sync "$untitled" 2>/dev/null || xdotool windowfocus --sync "$untitled"
xdotool key Escape  # empty: closes without asking
wait_windows '^Untitled' 0 || fail "the empty untitled pad did not close"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key Escape
timeout 60 tail --pid="$pad" -f /dev/null || fail "the program did not end with its last window"
wait "$pad" || fail "the program ended with status $?: $(cat "$tmp/pad.log")"
[ "$(cat "$file")" = "$expected" ] || fail "closing changed the file"
[ ! -e "$tmp/data/lintrel/unsaved" ] || fail "an empty pad kept a text"
echo "file_pad_round.sh: the file round held"
