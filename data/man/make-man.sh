#!/bin/sh
# Makes a man page from its template: @VERSION@ and @DATE@ are filled in, and the line
# @LANGUAGE@ is replaced by the language reference that the built lintrel-eval prints,
# turned into roff. Fails, leaving no output, when the program or the conversion fails.
# Usage: make-man.sh TEMPLATE LINTREL-EVAL OUTPUT VERSION DATE
set -eu
template=$1 eval=$2 output=$3 version=$4 date=$5
here=$(dirname "$0")

plain=$output.reference.txt reference=$output.reference.roff
trap 'rm -f "$plain" "$reference" "$output.tmp"' EXIT
"$eval" --reference >"$plain"
[ -s "$plain" ] || { echo "make-man.sh: $eval --reference printed nothing" >&2; exit 1; }
awk -f "$here/reference-to-roff.awk" "$plain" >"$reference"

awk -v version="$version" -v date="$date" -v reference="$reference" '
    $0 == "@LANGUAGE@" {
        while ((getline line < reference) > 0) print line
        close(reference)
        next
    }
    { gsub(/@VERSION@/, version); gsub(/@DATE@/, date); print }
' "$template" >"$output.tmp"
mv "$output.tmp" "$output"
