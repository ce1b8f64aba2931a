#!/usr/bin/env bash
# Kills the X server while the pad saves a pad file, and checks that the file holds one whole
# text afterwards. Each round opens a pad file of LINES lines ("i+i" each, ending with a line
# break, so the caret stands on the empty last line) on an Xvfb display of its own, types
# "7*104" and Enter, which makes the pad save the whole file, and kills the X server 0 to 250 ms
# after the Enter. Qt then ends the process with exit(), and the pad saves what it holds. The
# file must hold the text as it was, as it was with some of the keys typed, or as it was after
# the Enter: never part of one and part of another, and no temporary file may be left beside
# it. With -k the pad itself is killed (SIGKILL) instead, so that no exit handler runs: the file
# must then be the old text or the one the Enter saved. The test command runs a few rounds; by
# hand, run more:
#
#   bench/kill_display_file.sh [-n ROUNDS] [-l LINES] [-k] [-b BUILD_DIR]
#     -n ROUNDS   rounds (default 20)
#     -l LINES    lines of the pad file (default 100000)
#     -k          kill the pad, not the X server
#     -b BUILD    the build folder (default build); lintrel must be built
#
# Exit status 0 when every round left a whole file, 1 otherwise, 77 when Xvfb or xdotool is
# missing.
set -euo pipefail
rounds=20
lines=100000
build=build
killpad=0
while getopts "n:l:kb:" opt; do
    case $opt in
        n) rounds=$OPTARG ;;
        l) lines=$OPTARG ;;
        k) killpad=1 ;;
        b) build=$OPTARG ;;
        *) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "kill_display_file.sh: $tool is missing" >&2; exit 77; }
done
bin=$(cd "$build/bin" && pwd)
. "$(dirname "$0")/kill_round.sh"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# The file before the round, and the states a whole file may hold afterwards.
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++) printf "%d+%d\n", i, i }' >"$tmp/pad.lintrel"
states=()
for typed in "" 7 "7*" "7*1" "7*10" "7*104"; do
    states+=("$tmp/state.${#states[@]}")
    { cat "$tmp/pad.lintrel"; printf '%s' "$typed"; } >"${states[-1]}"
done
states+=("$tmp/state.${#states[@]}")
{ cat "$tmp/pad.lintrel"; printf '7*104\n728\n'; } >"${states[-1]}"

failed=0
for round in $(seq "$rounds"); do
    home=$tmp/round.$round
    mkdir -p "$home/pads" "$home/runtime"
    chmod 700 "$home/runtime"
    file=$home/pads/budget.lintrel
    cp "$tmp/pad.lintrel" "$file"

    start_display "$home"

    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/runtime \
        XDG_DATA_HOME=$home/data "$bin/lintrel" "$file" >"$home/pad.log" 2>&1 &
    pad=$!
    wait_for_window '^budget\.lintrel' "$home"
    type_and_enter
    wait_ms=$((RANDOM % 251))
    sleep "$(printf '0.%03d' "$wait_ms")"
    status=0
    ended=0
    if [ "$killpad" -eq 1 ]; then
        kill -9 "$pad"
        wait "$pad" 2>/dev/null || ended=$?
        [ "$ended" -eq 137 ] && ended=1  # as it should: no exit status of its own
        what=pad
    else
        kill -9 "$xvfb"
        wait "$xvfb" 2>/dev/null || true
        xvfb=""
        timeout 120 tail --pid="$pad" -f /dev/null || status=$?
        wait "$pad" 2>/dev/null || ended=$?
        what=display
    fi
    pad=""
    [ -z "$xvfb" ] || { kill -9 "$xvfb"; wait "$xvfb" 2>/dev/null || true; xvfb=""; }

    verdict="NOT ONE OF THE STATES"
    for i in "${!states[@]}"; do
        if cmp -s "$file" "${states[$i]}"; then
            verdict="whole, state $i of ${#states[@]}"
            break
        fi
    done
    leftovers=$(find "$home/pads" -name '*.tmp' | wc -l)
    if [ "$leftovers" -ne 0 ]; then
        verdict="$verdict, $leftovers temporary files left"
        # A writer killed in its work leaves its temporary; the pad's next save removes it.
        [ "$killpad" -eq 0 ] || { verdict="$verdict (by the killed writer)"; leftovers=0; }
    fi
    [ "$status" -eq 0 ] || verdict="$verdict, the pad did not end"
    # Qt ends the process with exit(1) once its display is gone; anything else (a crash, a
    # sanitizer's report at exit) is a fault of its own.
    [ "$status" -ne 0 ] || [ "$ended" -eq 1 ] || { verdict="$verdict, the pad ended with status $ended"; status=1; }
    echo "round $round: $what killed ${wait_ms} ms after Enter: $verdict"
    case $verdict in whole,*) ;; *) failed=1 ;; esac
    [ "$status" -eq 0 ] && [ "$leftovers" -eq 0 ] || failed=1
    rm -rf "$home"
done
exit "$failed"
