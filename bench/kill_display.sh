#!/usr/bin/env bash
# Kills the X server while the pad autosaves a long pad, and checks that its settings file holds
# one whole state afterwards. Each round opens a pad of LINES lines (the first one empty, the
# caret on it) on an Xvfb display of its own, types "7*104" and Enter there, which makes the pad
# save every line anew in steps, and kills the X server 50 to 300 ms after the Enter. Qt then
# ends the process with exit(). The file must hold the pad as it was, as it was with some of the
# keys typed, or as it was after the Enter: never part of one and part of another, and no
# temporary file may be left beside it. The test command runs a few rounds; by hand, run more:
#
#   bench/kill_display.sh [-n ROUNDS] [-l LINES] [-w] [-b BUILD_DIR]
#     -n ROUNDS   rounds (default 20)
#     -l LINES    lines of the pad (default 100000)
#     -w          with a window manager (openbox) on the display, as on a desktop
#     -b BUILD    the build folder (default build); lintrel and settings_text must be built
#
# Exit status 0 when every round left a whole file, 1 otherwise, 77 when Xvfb or xdotool is
# missing.
set -euo pipefail
rounds=20
lines=100000
build=build
manager=0
while getopts "n:l:wb:" opt; do
    case $opt in
        n) rounds=$OPTARG ;;
        l) lines=$OPTARG ;;
        w) manager=1 ;;
        b) build=$OPTARG ;;
        *) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done
tools=(Xvfb xdotool)
[ "$manager" -eq 0 ] || tools+=(openbox)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "kill_display.sh: $tool is missing" >&2; exit 77; }
done
bin=$(cd "$build/bin" && pwd)
. "$(dirname "$0")/kill_round.sh"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# The pad before the round, in its settings file and as text; the states a whole file may hold
# afterwards, as text.
awk -v n="$lines" 'BEGIN {
    printf "Root {\r\n\tWindow {\r\n\t\tX = '\''0'\''\r\n\t\tY = '\''0'\''\r\n"
    printf "\t\tW = '\''400'\''\r\n\t\tH = '\''300'\''\r\n\t}\r\n"
    printf "\tCursor {\r\n\t\tStart = '\''0'\''\r\n\t\tEnd = '\''0'\''\r\n\t}\r\n"
    printf "\tText {\r\n\t\tLines = '\''%d'\''\r\n\t\tLine_0 = '\'''\''\r\n", n
    for (i = 1; i < n; i++) printf "\t\tLine_%d = '\''%d+%d'\''\r\n", i, i, i
    printf "\t}\r\n}\r\n" }' >"$tmp/Settings.cfg"
"$bin/settings_text" "$tmp/Settings.cfg" | tail -n +2 >"$tmp/rest"
states=()
for typed in "" 7 "7*" "7*1" "7*10" "7*104"; do
    states+=("$tmp/state.${#states[@]}")
    { echo "$typed"; cat "$tmp/rest"; } >"${states[-1]}"
done
states+=("$tmp/state.${#states[@]}")
{ printf '7*104\n728\n\n'; cat "$tmp/rest"; } >"${states[-1]}"

failed=0
for round in $(seq "$rounds"); do
    home=$tmp/round.$round
    folder=$home/.config/Quorvelmark/lintrel
    mkdir -p "$folder" "$home/runtime"
    chmod 700 "$home/runtime"
    cp "$tmp/Settings.cfg" "$folder/Settings.cfg"

    start_display "$home"
    if [ "$manager" -eq 1 ]; then
        HOME=$home openbox >"$home/openbox.log" 2>&1 &
        for _ in $(seq 600); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
    fi

    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/runtime \
        "$bin/lintrel" >"$home/pad.log" 2>&1 &
    pad=$!
    wait_for_window '^Lintrel II$' "$home"
    type_and_enter
    wait_ms=$((50 + RANDOM % 251))
    sleep "$(printf '0.%03d' "$wait_ms")"
    kill -9 "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
    status=0
    timeout 120 tail --pid="$pad" -f /dev/null || status=$?
    ended=0
    wait "$pad" 2>/dev/null || ended=$?
    pad=""

    verdict="a whole state"
    if ! "$bin/settings_text" "$folder/Settings.cfg" >"$home/text" 2>"$home/check"; then
        verdict="NOT WHOLE: $(cat "$home/check")"
    else
        verdict="NOT ONE OF THE STATES"
        for i in "${!states[@]}"; do
            if cmp -s "$home/text" "${states[$i]}"; then
                verdict="whole, state $i of ${#states[@]}"
                break
            fi
        done
    fi
    leftovers=$(find "$folder" -name '*.tmp' | wc -l)
    [ "$leftovers" -eq 0 ] || verdict="$verdict, $leftovers temporary files left"
    [ "$status" -eq 0 ] || verdict="$verdict, the pad did not end"
    # Qt ends the process with exit(1) once its display is gone; anything else (a crash, a
    # sanitizer's report at exit) is a fault of its own.
    [ "$status" -ne 0 ] || [ "$ended" -eq 1 ] || { verdict="$verdict, the pad ended with status $ended"; status=1; }
    echo "round $round: display killed ${wait_ms} ms after Enter: $verdict"
    case $verdict in whole,*) ;; *) failed=1 ;; esac
    [ "$status" -eq 0 ] && [ "$leftovers" -eq 0 ] || failed=1
    rm -rf "$home"
done
exit "$failed"
