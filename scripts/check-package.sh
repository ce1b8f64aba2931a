#!/usr/bin/env bash
# Makes the Debian package from a configured build folder and checks what it holds: the
# file list and dependencies against the lists kept in packaging/, the AppStream metadata
# and the desktop entry with their validators, the man pages with groff's warnings on and
# their LANGUAGE section against lintrel-eval --reference, and the shell completion.
# Usage: scripts/check-package.sh [BUILD-FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

failures=0
fail() {
    echo "check-package: $*" >&2
    failures=$((failures + 1))
}
# Runs a check that must succeed and print nothing.
quiet() {
    local out
    if ! out=$("$@" 2>&1) || [ -n "$out" ]; then
        fail "$* reported:"
        printf '%s\n' "$out" >&2
    fi
}

eval_program=$build/bin/lintrel-eval
version=$("$eval_program" --version | awk '{print $NF}')
arch=$(dpkg --print-architecture)
deb=$build/lintrel_${version}_${arch}.deb

echo "== package $deb"
rm -f "$build"/lintrel_*.deb
if ! cmake --build "$build" --target package >"$build/package.log" 2>&1 || [ ! -f "$deb" ]; then
    cat "$build/package.log" >&2
    echo "check-package: $deb was not made" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
root=$work/root

# Every file and link of the package, against the list kept in the repository.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/files"
diff -u packaging/package-files.txt "$work/files" || fail "the package's files differ from packaging/package-files.txt"

# The dependencies dpkg-shlibdeps found, by name, against the list kept in the repository.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | awk 'NF { print $1 }' | sort >"$work/depends"
diff -u packaging/package-depends.txt "$work/depends" ||
    fail "the package's dependencies differ from packaging/package-depends.txt"
dpkg-deb -f "$deb" Recommends | grep -qw qt6-wayland ||
    fail "the package does not recommend qt6-wayland, Wayland's platform plugin"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"

echo "== metadata and desktop entry"
metainfo=$root/usr/share/metainfo/com.quorvelmark.lintrel.metainfo.xml
out=$(appstreamcli validate --no-net --pedantic --strict "$metainfo" 2>&1) ||
    fail "appstreamcli validate failed"
grep -E '^[EWIP]: ' <<<"$out" && fail "appstreamcli reported issues"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lacks release $version"
quiet desktop-file-validate "$root/usr/share/applications/com.quorvelmark.lintrel.desktop"

echo "== man pages"
"$eval_program" --reference >"$work/reference"
for page in lintrel lintrel-eval; do
    file=$root/usr/share/man/man1/$page.1.gz
    zcat "$file" >"$work/$page.1"
    quiet groff -ww -z -man "$work/$page.1"
    # The LANGUAGE section, as printed, holds the reference word for word.
    groff -man -Tascii -P-cbou "$work/$page.1" 2>/dev/null |
        awk '/^[A-Z]/ { inside = ($0 == "LANGUAGE"); next } inside' | tr -s ' \n' '\n\n' |
        sed '/^$/d' >"$work/$page.words"
    tr -s ' \n' '\n\n' <"$work/reference" | sed '/^$/d' >"$work/reference.words"
    diff -u "$work/reference.words" "$work/$page.words" >/dev/null ||
        fail "$page(1): its LANGUAGE section is not the text of lintrel-eval --reference"
done

echo "== bash completion"
completion=$root/usr/share/bash-completion/completions/lintrel-eval
touch "$work/sums.txt"
words=$(cd "$work" && PATH=$root/usr/bin:$PATH bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    for line in "lintrel-eval --res" "lintrel-eval sum" "lintrel-eval -- --"; do
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
        COMPREPLY=()
        _lintrel_eval lintrel-eval "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        echo "$line: ${COMPREPLY[*]}"
    done' _ "$completion" 2>&1)
expected='lintrel-eval --res: --results
lintrel-eval sum: sums.txt
lintrel-eval -- --: '
[ "$words" = "$expected" ] || fail "bash completion gave:
$words"

if [ "$failures" -ne 0 ]; then
    echo "check-package: $failures checks failed" >&2
    exit 1
fi
echo "package: $(wc -l <"$work/files") files, checks passed"
