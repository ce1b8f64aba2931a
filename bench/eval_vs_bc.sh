#!/usr/bin/env bash
# The evaluator against bc: lintrel-eval --results and bc -l on the same generated file of
# arithmetic lines (100,000 by default), started in interleaved pairs after a warm-up.
# Prints the median (min-max) wall time of each, lintrel-eval's user CPU time, the ratio
# of the medians and a checksum of lintrel-eval's output (a faster evaluator must print
# the same). With --callgrind it counts lintrel-eval's instructions instead: those of a run
# on the file less those of a run on an empty file, per line (stable from run to run).
# With --precise, lintrel-eval computes with precise numbers (-p).
#
# Usage: bench/eval_vs_bc.sh [--callgrind] [--precise] [-n RUNS] [build-dir] [lines]
set -euo pipefail
callgrind=0
runs=5
numbers=()
while [ $# -gt 0 ]; do
    case $1 in
        --callgrind) callgrind=1; shift ;;
        --precise) numbers=(--precise-numbers); shift ;;
        -n) runs=$2; shift 2 ;;
        -*) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
        *) break ;;
    esac
done
build=${1:-build}
lines=${2:-100000}
eval=$build/bin/lintrel-eval
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file=$tmp/lines.txt
awk -v n="$lines" 'BEGIN { srand(1); split("+ - * /", op, " ");
    for (i = 0; i < n; i++)
        printf "%d %s %d %s %d.%d\n", 1 + int(rand() * 999), op[1 + int(rand() * 4)],
               1 + int(rand() * 999), op[1 + int(rand() * 4)], 1 + int(rand() * 99), int(rand() * 10) }' > "$file"
echo "lines: $lines; $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ "$callgrind" -eq 1 ]; then
    # The instructions of one run of lintrel-eval --results on file $1.
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file="$tmp/callgrind.out" \
            "$eval" ${numbers[@]+"${numbers[@]}"} --results "$1" >/dev/null 2>"$tmp/valgrind.log"
        awk '/^(summary|totals):/ { print $2; exit }' "$tmp/callgrind.out"
    }
    : > "$tmp/empty.txt"
    base=$(instructions "$tmp/empty.txt")
    total=$(instructions "$file")
    echo "lintrel-eval instructions: $total in all, $base for an empty input"
    awk -v t="$total" -v b="$base" -v n="$lines" \
        'BEGIN { printf "instructions per line: %.0f\n", (t - b) / n }'
    exit 0
fi

# Appends "WALL USER" of one run of the command to file $1.
timed() {
    local out=$1
    shift
    /usr/bin/time -f "%e %U" -o "$tmp/time" "$@" >/dev/null
    cat "$tmp/time" >>"$out"
}
for round in $(seq 0 "$runs"); do
    suffix=runs
    [ "$round" -eq 0 ] && suffix=warm
    if [ $((round % 2)) -eq 0 ]; then
        timed "$tmp/eval.$suffix" "$eval" ${numbers[@]+"${numbers[@]}"} --results "$file"
        timed "$tmp/bc.$suffix" sh -c "bc -l < '$file'"
    else
        timed "$tmp/bc.$suffix" sh -c "bc -l < '$file'"
        timed "$tmp/eval.$suffix" "$eval" ${numbers[@]+"${numbers[@]}"} --results "$file"
    fi
done
# "median min max" of column $2 of file $1.
stats() {
    sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c }
        END { printf "%.3f %.3f %.3f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'
}
read -r em elo ehi <<<"$(stats "$tmp/eval.runs" 1)"
read -r eu _ _ <<<"$(stats "$tmp/eval.runs" 2)"
read -r bm blo bhi <<<"$(stats "$tmp/bc.runs" 1)"
echo "lintrel-eval --results: $em s wall ($elo-$ehi), $eu s user CPU"
echo "bc -l:                  $bm s wall ($blo-$bhi)"
awk -v a="$em" -v b="$bm" 'BEGIN { printf "lintrel-eval / bc wall time: %.2f (%d pairs)\n", a / b, '"$runs"' }'
echo "output sha256: $("$eval" ${numbers[@]+"${numbers[@]}"} --results "$file" | sha256sum | cut -d' ' -f1)"
