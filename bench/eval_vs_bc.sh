#!/usr/bin/env bash
# Times lintrel-eval --results against bc -l on the same generated file of arithmetic
# lines (100,000 by default): best of five runs each.
# Usage: bench/eval_vs_bc.sh [build-dir] [lines]
set -euo pipefail
build=${1:-build}
lines=${2:-100000}
file=$(mktemp)
trap 'rm -f "$file"' EXIT
awk -v n="$lines" 'BEGIN { srand(1); split("+ - * /", op, " ");
    for (i = 0; i < n; i++)
        printf "%d %s %d %s %d.%d\n", 1 + int(rand() * 999), op[1 + int(rand() * 4)],
               1 + int(rand() * 999), op[1 + int(rand() * 4)], 1 + int(rand() * 99), int(rand() * 10) }' > "$file"
best() { local b=; for _ in 1 2 3 4 5; do
    local t; t=$( { /usr/bin/time -f %e "$@" > /dev/null; } 2>&1 | tail -1)
    if [ -z "$b" ] || awk -v a="$t" -v b="$b" 'BEGIN { exit !(a < b) }'; then b=$t; fi
done; echo "$b"; }
echo "lines:        $lines"
echo "lintrel-eval: $(best "$build/bin/lintrel-eval" --results "$file") s"
echo "bc -l:        $(best sh -c "bc -l < '$file'") s"
