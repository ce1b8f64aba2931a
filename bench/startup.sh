#!/usr/bin/env bash
# Start-up benchmark: lintrel against a bare Qt editor window (bench/bare_pad.cpp, the same
# editor showing the same text) and, when installed, SpeedCrunch, each started RUNS times in
# interleaved rounds after one warm-up round, on an Xvfb display of its own under openbox.
# Every start gets a fresh temporary settings folder. Prints the median (min-max) time from
# the start to a viewable window, the processor time used by then (all threads; steadier
# than the time when other work shares the machine) and the resident memory then, with the
# ratios to compare.
#
# Usage: bench/startup.sh [-n RUNS] [-l LINES] [-e] [-x BYTES] [-q]
#                         [-b BUILD_DIR] [-p PROGRAM]
#   -n RUNS     measured rounds (default 9)
#   -l LINES    a pad of LINES lines: lintrel restores it from its settings file and
#               bare_pad reads the same text from a plain file; SpeedCrunch is left out.
#               Default 0 (an empty pad).
#   -e          lintrel's caret at the end of the pad, where a user goes on typing (default:
#               at the start, the part that bare_pad shows)
#   -x BYTES    the pad ends with a line of BYTES bytes, an expression (1+1+...+1), with
#               lintrel's caret at its end: the line the result preview would evaluate;
#               implies -q
#   -q          also wait, after the window shows, until each program is quiet (a second
#               in which it uses under 10% of a processor; at most two minutes from its
#               start), for work done after the window showed: reports when that second
#               began, the processor time by then and the peak resident memory
#   -f          lintrel restores the generated settings file as it is, as on the first start
#               after an upgrade (default: the file as lintrel itself leaves it, which also
#               holds what a close stores besides the text, such as the frame the window
#               manager drew: one run of lintrel on the generated file writes it)
#   -b BUILD    the build folder (default build); the programs needed are built first
#   -p PROGRAM  a lintrel to measure instead of BUILD/bin/lintrel, e.g. an earlier build;
#               give it more than once to compare builds in the same rounds (they show
#               as lintrel:1, lintrel:2, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=9
lines=0
build=build
lintrels=()
caret_at_end=0
as_generated=0
long_line=0
quiet=()
while getopts "n:l:ex:qfb:p:" opt; do
    case $opt in
        n) runs=$OPTARG ;;
        l) lines=$OPTARG ;;
        e) caret_at_end=1 ;;
        x) long_line=$OPTARG; caret_at_end=1; quiet=(-q -t 120000) ;;
        q) quiet=(-q -t 120000) ;;
        f) as_generated=1 ;;
        b) build=$OPTARG ;;
        p) lintrels+=("$(realpath "$OPTARG")") ;;
        *) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done

cmake --build "$build" --target lintrel-gui bare_pad map_time lintrel-eval >/dev/null
bin=$PWD/$build/bin
tmp=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# ---- the display: Xvfb, then openbox once it has taken the screen
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$tmp/runtime XDG_CACHE_HOME=$tmp/cache
mkdir -m 700 "$XDG_RUNTIME_DIR"
# shellcheck source=../scripts/desktop.sh
. scripts/desktop.sh
start_desktop 1280x1024x24 "$tmp"

# ---- the pad's text: expressions typical of a pad, each followed by what Enter wrote
# under it (lintrel-eval works that out), cut to LINES lines. lintrel gets it as its
# settings file, bare_pad as plain text.
text=$tmp/pad.txt
settings=$tmp/Settings.cfg
: >"$text"
if [ "$lines" -gt 0 ] || [ "$long_line" -gt 0 ]; then
    awk -v n="$lines" 'BEGIN { srand(7);
        for (i = 0; i < n; i++) {
            a = 1 + int(rand() * 999); b = 1 + int(rand() * 99)
            k = i % 6
            if (k == 0) printf "x = %d * %d\n", a, b
            else if (k == 1) printf "x / %d + %d\n", b, a
            else if (k == 2) printf "sqrt(%d) + #\n", a
            else if (k == 3) printf "p = %d * 1.19\n", a
            else if (k == 4) printf "# - %d\n", b
            else printf "int2hex(%d)\n", a * b } }' |
        "$bin/lintrel-eval" >"$tmp/evaluated.txt"
    if [ "$lines" -gt 0 ]; then head -n "$lines" "$tmp/evaluated.txt" >"$text"; fi
    if [ "$long_line" -gt 0 ]; then
        # (yes ends on a broken pipe, which pipefail would take for a failure)
        { head -c $((long_line - 1)) < <(yes '1+' | tr -d '\n'); echo 1; } >>"$text"
    fi
    # The caret's byte offset: the text's line breaks are CR LF in the pad.
    caret=0
    if [ "$caret_at_end" -eq 1 ]; then caret=$(($(wc -c <"$text") + $(wc -l <"$text") - 2)); fi
    awk -v n="$(wc -l <"$text")" -v caret="$caret" 'BEGIN { printf "Root {\r\n\tWindow {\r\n\t\tX = '\''0'\''\r\n"
            printf "\t\tY = '\''0'\''\r\n\t\tW = '\''400'\''\r\n\t\tH = '\''300'\''\r\n\t}\r\n"
            printf "\tCursor {\r\n\t\tStart = '\''%d'\''\r\n\t\tEnd = '\''%d'\''\r\n\t}\r\n", caret, caret
            printf "\tText {\r\n\t\tLines = '\''%d'\''\r\n", n }
        { gsub(/'\''/, "'\'''\''"); printf "\t\tLine_%d = '\''%s'\''\r\n", NR - 1, $0 }
        END { printf "\t}\r\n}\r\n" }' "$text" >"$settings"
fi

# ---- the programs, in the order of the first round; later rounds rotate it
declare -A command
if [ ${#lintrels[@]} -eq 0 ]; then
    names=(lintrel)
    command[lintrel]=$bin/lintrel
else
    names=()
    # Each copy is called lintrel, so that it reads the settings folder of that name.
    for i in "${!lintrels[@]}"; do
        names+=("lintrel:$((i + 1))")
        mkdir "$tmp/lintrel.$((i + 1))"
        cp "${lintrels[$i]}" "$tmp/lintrel.$((i + 1))/lintrel"
        command[lintrel:$((i + 1))]=$tmp/lintrel.$((i + 1))/lintrel
        echo "lintrel:$((i + 1)) is ${lintrels[$i]}"
    done
fi
lintrel_names=("${names[@]}")
names+=(bare_pad)
command[bare_pad]=$bin/bare_pad
if [ -s "$text" ]; then command[bare_pad]+=" $text"; fi
if [ ! -s "$text" ] && command -v speedcrunch >/dev/null; then
    names+=(speedcrunch)
    command[speedcrunch]=$(command -v speedcrunch)
fi

# The settings as the pad leaves them: the first lintrel opens the generated file and closes
# (map_time ends it with SIGTERM, on which it saves), and the file it wrote is the one restored
# from now on.
if [ -s "$text" ] && [ "$as_generated" -eq 0 ]; then
    home=$(mktemp -d -p "$tmp" home.XXXX)
    mkdir -p "$home/.config/Quorvelmark/lintrel"
    cp "$settings" "$home/.config/Quorvelmark/lintrel/Settings.cfg"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        "$bin/map_time" "${command[${names[0]}]}" >/dev/null 2>>"$tmp/errors.log"
    cp "$home/.config/Quorvelmark/lintrel/Settings.cfg" "$settings"
    rm -rf "$home"
fi

# One start of program $1 with a fresh settings folder; appends "MS CPU_MS RSS_KB HWM_KB" to
# its results (with -q, then "QUIET_MS QUIET_CPU_MS PEAK_KB").
measure() {
    local home
    home=$(mktemp -d -p "$tmp" home.XXXX)
    mkdir -p "$home/.config"
    if [[ $1 == lintrel* ]] && [ -s "$text" ]; then
        mkdir -p "$home/.config/Quorvelmark/lintrel"
        cp "$settings" "$home/.config/Quorvelmark/lintrel/Settings.cfg"
    fi
    # shellcheck disable=SC2046
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        "$bin/map_time" "${quiet[@]}" ${command[$1]} 2>>"$tmp/errors.log" >>"$tmp/$1.$2" ||
        echo "startup.sh: $1 did not show a window" >&2
    rm -rf "$home"
}

# Other work on the machine shows in the times (less in the processor times): noted.
load=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq 0 "$runs"); do
    n=${#names[@]}
    for i in $(seq 0 $((n - 1))); do
        name=${names[$(((i + round) % n))]}
        if [ "$round" -eq 0 ]; then measure "$name" warm; else measure "$name" runs; fi
    done
done

# "median min max" of column $2 of file $1, scaled by $3.
stats() {
    sort -n -k"$2","$2" "$1" | awk -v c="$2" -v s="$3" '{ v[NR] = $c * s }
        END { printf "%.1f %.1f %.1f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'
}

echo "start to a viewable window under openbox on $DISPLAY, $runs runs after a warm-up;" \
     "$(nproc) cores, load average before: $load"
if [ -s "$text" ]; then
    echo "pad: $(wc -l <"$text") lines, $(wc -c <"$text") bytes of text, settings file $(wc -c <"$settings") bytes"
else
    echo "pad: empty"
fi
printf '%-12s %-26s %-26s %s\n' program "time ms, median (min-max)" "CPU ms, median (min-max)" \
    "resident MB, median (min-max)"
declare -A time cpu rss
for name in "${names[@]}"; do
    [ -s "$tmp/$name.runs" ] || continue
    read -r tm tlo thi <<<"$(stats "$tmp/$name.runs" 1 1)"
    read -r cm clo chi <<<"$(stats "$tmp/$name.runs" 2 1)"
    read -r rm rlo rhi <<<"$(stats "$tmp/$name.runs" 3 0.0009765625)"
    time[$name]=$tm
    cpu[$name]=$cm
    rss[$name]=$rm
    printf '%-12s %-26s %-26s %s\n' "$name" "$tm ($tlo-$thi)" "$cm ($clo-$chi)" "$rm ($rlo-$rhi)"
done
if [ ${#quiet[@]} -gt 0 ]; then
    echo "until quiet after the window showed (-1: not within two minutes):"
    printf '%-12s %-26s %-26s %s\n' program "quiet at ms, median (min-max)" \
        "CPU ms, median (min-max)" "peak resident MB, median (min-max)"
    for name in "${names[@]}"; do
        [ -s "$tmp/$name.runs" ] || continue
        read -r qm qlo qhi <<<"$(stats "$tmp/$name.runs" 5 1)"
        read -r cm clo chi <<<"$(stats "$tmp/$name.runs" 6 1)"
        read -r pm plo phi <<<"$(stats "$tmp/$name.runs" 7 0.0009765625)"
        printf '%-12s %-26s %-26s %s\n' "$name" "$qm ($qlo-$qhi)" "$cm ($clo-$chi)" "$pm ($plo-$phi)"
    done
fi
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
delta() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f", a - b }'; }
for l in "${lintrel_names[@]}"; do
    [ -n "${time[$l]:-}" ] || continue
    if [ -n "${time[bare_pad]:-}" ]; then
        echo "$l / bare_pad time: $(ratio "${time[$l]}" "${time[bare_pad]}")," \
             "difference $(delta "${time[$l]}" "${time[bare_pad]}") ms;" \
             "CPU $(ratio "${cpu[$l]}" "${cpu[bare_pad]}")," \
             "difference $(delta "${cpu[$l]}" "${cpu[bare_pad]}") ms;" \
             "resident difference $(delta "${rss[$l]}" "${rss[bare_pad]}") MB"
    fi
    if [ -n "${time[speedcrunch]:-}" ]; then
        echo "$l / speedcrunch time: $(ratio "${time[$l]}" "${time[speedcrunch]}");" \
             "CPU $(ratio "${cpu[$l]}" "${cpu[speedcrunch]}")"
    fi
done
