#!/usr/bin/env bash
# No two modules of the project include each other, directly or through others. A module is a
# header with its source (folder/File.h and folder/File.cpp); every '#include "folder/File.h"'
# between the project's own files is an edge from the including module to the included one,
# and tsort finds any loop among them. A source including its own header is no edge.
set -euo pipefail
cd "$(dirname "$0")/.."
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r file; do
    [ -f "$file" ] || continue
    sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while IFS= read -r header; do
        if [ -f "$header" ] && [ "${file%.*}" != "${header%.*}" ]; then
            printf '%s %s\n' "${file%.*}" "${header%.*}"
        fi
    done
done < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp') >"$edges"
if ! tsort "$edges" >/dev/null 2>"$edges.loops"; then
    echo "include loops:" >&2
    cat "$edges.loops" >&2
    rm -f "$edges.loops"
    exit 1
fi
rm -f "$edges.loops"
echo "$(wc -l <"$edges") includes, no loop"
