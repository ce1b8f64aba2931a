#!/usr/bin/env bash
# Makes the README's picture of the pad: starts a private X server (Xvfb) with the openbox
# window manager on a free display, runs the pad with an empty settings folder of its own,
# types a short session with xdotool and captures the window with its frame (ImageMagick's
# import). Nothing of the user's desktop or settings is touched.
# Usage: scripts/screenshot.sh [--dark] [OUTPUT.png]   (default docs/screenshot.png, and
# docs/screenshot-dark.png with --dark, which shows the pad under a dark palette)
set -euo pipefail
cd "$(dirname "$0")/.."

dark=false
suffix=""
if [ "${1:-}" = --dark ]; then
    dark=true
    suffix=-dark
    shift
fi
out=${1:-docs/screenshot$suffix.png}
program=build/bin/lintrel
scripts/deps.sh screenshot
[ -x "$program" ] || { echo "Build first: $program is missing (scripts/run.sh builds it)." >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=desktop.sh
. scripts/desktop.sh
start_desktop 1024x768x24 "$work"

export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
unset XDG_CONFIG_DIRS
# The window's place and size as a saved pad would have them.
mkdir -p "$XDG_CONFIG_HOME/Quorvelmark/lintrel"
printf 'Root {\r\n\tWindow {\r\n\t\tX = %s\r\n\t\tY = %s\r\n\t\tW = %s\r\n\t\tH = %s\r\n\t}\r\n}\r\n' \
    "'40'" "'40'" "'600'" "'270'" >"$XDG_CONFIG_HOME/Quorvelmark/lintrel/Settings.cfg"

options=()
if $dark; then
    # Qt reads the palette of a desktop theme only on a desktop; a style sheet gives the pad
    # a dark palette here.
    printf 'QWidget { color: #eff0f1; background-color: #232629; }\n' >"$work/dark.qss"
    options=(-stylesheet "$work/dark.qss")
fi
"$program" "${options[@]}" >"$work/lintrel.log" 2>&1 &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --class lintrel | head -n 1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 0.3

# The session: each line typed, then Enter (Ctrl+Return: a line break without evaluating).
type_line() {
    xdotool type --delay 15 -- "$1"
    xdotool key "${2:-Return}"
    sleep 0.1
}
type_line '// 250 pounds in dollars, with a 2% fee' ctrl+Return
type_line 'rate = 1.27'
type_line '250 * rate * 1.02'
type_line 'floor(#)'
type_line 'int2hex(#)'
type_line "'paid: ' + 'yes'"
type_line 'round(#)'
sleep 0.5

mkdir -p "$(dirname "$out")"
import -frame -window "$window" "$out"
# Escape closes the pad, which saves it into the temporary folder.
xdotool key Escape
for _ in $(seq 50); do
    kill -0 "${pids[2]}" 2>/dev/null || break
    sleep 0.1
done
echo "$out"
