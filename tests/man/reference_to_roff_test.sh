#!/bin/sh
# The man pages' LANGUAGE section: reference text converted by reference-to-roff.awk and
# formatted by groff reads as the text did. Running text is filled, indented blocks keep
# their lines and indentation, blank lines part paragraphs, and backslashes, minus signs
# and lines beginning with "." or "'" print as themselves, with no warning from groff.
# Usage: reference_to_roff_test.sh CONVERTER FIXTURE-FOLDER   (exit 77: no groff, skipped)
set -eu
converter=$1 fixtures=$2
command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
    printf '.TH T 1\n.nh\n.ad l\n.SH LANGUAGE\n'
    awk -f "$converter" "$fixtures/reference.txt"
} >"$work/page.1"

warnings=$(groff -ww -z -man "$work/page.1" 2>&1)
[ -z "$warnings" ] || { echo "groff warns: $warnings"; exit 1; }

# The section's lines, without the page's footer and the blank lines before it.
groff -man -Tascii -P-cbou -rLL=72n "$work/page.1" |
    awk '/^LANGUAGE$/ { inside = 1; next }
         !inside || /T\(1\)$/ { next }
         /^$/ { blanks = blanks "\n"; next }
         { printf "%s%s\n", blanks, $0; blanks = "" }' >"$work/rendered.txt"
diff -u "$fixtures/rendered.txt" "$work/rendered.txt"
