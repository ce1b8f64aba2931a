#!/usr/bin/env bash
# Checks that two builds of lintrel-eval write the same bytes for the same lines, with
# --results (also under --usual-precedence) and as the pad's whole text: the
# fuzzing seeds, the lines of the language tests' tables, and a generated mix of 100,000
# lines (arithmetic, strings, errors, assignments, host functions, "#", comments) with a
# fifth as many lines of random token soup. Run it
# with a build of the commit before a change and one after it:
#   bench/eval_same_output.sh OLD/bin/lintrel-eval NEW/bin/lintrel-eval [lines]
# Prints the size of the corpus and "same output", or the first differing lines and exits 1.
set -euo pipefail
old=${1:?usage: eval_same_output.sh OLD-lintrel-eval NEW-lintrel-eval [lines]}
new=${2:?usage: eval_same_output.sh OLD-lintrel-eval NEW-lintrel-eval [lines]}
lines=${3:-100000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fuzzing seeds, one line each.
for f in "$root"/fuzz/corpus/line/*; do
    cat "$f"
    echo
done > "$work/corpus"
# The lines of the test tables: the first string of every row {"line", ...} without
# escapes, so that the text between the quotes is the line as typed.
grep -ho '{"[^"\\]*", ' "$root"/tests/lang/*.cpp "$root"/tests/vm/*.cpp "$root"/tests/pad/*.cpp |
    sed 's/^{"//; s/", $//' >> "$work/corpus"
# A generated mix, the same for every run (fixed seed).
awk -v n="$lines" 'BEGIN { srand(7);
    split("+ - * / % ^ == != < > <= >= && ||", op, " ");
    split("sin cos sqrt abs floor ceil log exp toupper tolower neg not", f1, " ");
    split("min max find contains startswith", f2, " ");
    split("x y z # total Big", v, " ");
    for (i = 0; i < n; i++) {
        k = int(rand() * 14);
        a = 1 + int(rand() * 999); b = int(rand() * 99); c = 1 + int(rand() * 50)
        if (k < 4) printf "%d %s %d.%d %s %d\n", a, op[1 + int(rand() * 14)], b, c,
                          op[1 + int(rand() * 14)], c
        else if (k == 4) printf "%s = %d %s %d\n", v[1 + int(rand() * 6)], a, op[1 + int(rand() * 4)], c
        else if (k == 5) printf "%s %s %d\n", v[1 + int(rand() * 6)], op[1 + int(rand() * 14)], c
        else if (k == 6) printf "%s(%d.%d) + %s(%d)\n", f1[1 + int(rand() * 12)], b, c,
                          f1[1 + int(rand() * 12)], a
        else if (k == 7) printf "%s(\x27abc%dDEF\x27, \x27%d\x27)\n", f2[1 + int(rand() * 5)], b, b
        else if (k == 8) printf "int2hex(%d * %d) + hex2int(\x27%x\x27)\n", a, c, a
        else if (k == 9) printf "\x27ab\x27 * %d + \"C%d\" // note\n", c % 5, b
        else if (k == 10) printf "%s += %d /* c */\n", v[1 + int(rand() * 6)], c
        else if (k == 11) printf "(%d + %d) * -%d %s nope%d\n", a, b, c, op[1 + int(rand() * 4)], b
        else if (k == 12) printf "%de-%d + %s(%d, -%d)\n", c, c % 4, f2[1 + int(rand() * 2)], a, b
        else printf "# * 2 >= \x27a\x27 <= %d; help() $ ? ~%d\n", b, a
    } }' >> "$work/corpus"

# Token soup: random runs of the language's pieces, so that odd groupings (unmatched
# parentheses, operators without operands, calls of groups) are compared too.
awk -v n="$((lines / 5))" 'BEGIN { srand(11);
    split("( ) ( ) - ! ~ + * / = < > & | ^ % , x y f sin 1 2.5 3e 'a' # $ ; max", p, " ");
    for (i = 0; i < n; i++) {
        k = 1 + int(rand() * 12); line = ""
        for (j = 0; j < k; j++) line = line (rand() < 0.3 ? " " : "") p[1 + int(rand() * 33)]
        print line
    } }' >> "$work/corpus"

echo "lines: $(wc -l < "$work/corpus")"
"$old" --results "$work/corpus" > "$work/old"
"$new" --results "$work/corpus" > "$work/new"
if ! cmp -s "$work/old" "$work/new"; then
    diff <(paste "$work/corpus" "$work/old") <(paste "$work/corpus" "$work/new") | head -20
    exit 1
fi
# A build from before the precedence choice has no such option: that mode is then left out.
if "$old" --usual-precedence </dev/null >/dev/null 2>&1; then
    "$old" --results --usual-precedence "$work/corpus" > "$work/old.usual"
    "$new" --results --usual-precedence "$work/corpus" > "$work/new.usual"
    if ! cmp -s "$work/old.usual" "$work/new.usual"; then
        diff <(paste "$work/corpus" "$work/old.usual") <(paste "$work/corpus" "$work/new.usual") |
            head -20
        exit 1
    fi
else
    echo "the old build has no --usual-precedence: compared without it"
fi
"$old" "$work/corpus" > "$work/old.pad"
"$new" "$work/corpus" > "$work/new.pad"
if ! cmp -s "$work/old.pad" "$work/new.pad"; then
    diff "$work/old.pad" "$work/new.pad" | head -20
    exit 1
fi
echo "same output ($(wc -c < "$work/new") bytes of results, $(wc -c < "$work/new.pad") of pad text)"
