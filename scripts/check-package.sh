#!/usr/bin/env bash
# Makes the Debian package from a configured build folder and checks what it holds: the
# file list and dependencies against the lists kept in packaging/, the AppStream metadata
# and the desktop entry with their validators, the MIME type of pad files against
# shared-mime-info's DTD and as update-mime-database reads it, the man pages with groff's
# warnings on and their LANGUAGE section against lintrel-eval --reference, and the shell
# completion.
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
desktop=$root/usr/share/applications/com.quorvelmark.lintrel.desktop
quiet desktop-file-validate "$desktop"

echo "== MIME type of pad files"
mime_xml=$root/usr/share/mime/packages/com.quorvelmark.lintrel.xml
mime_type=application/x-lintrel
# shared-mime-info ships its DTD only inside its own database file: the validation takes it
# from there.
freedesktop_xml=/usr/share/mime/packages/freedesktop.org.xml
sed -n '/^<!DOCTYPE mime-info \[/,/^\]>/{/^<!DOCTYPE/d;/^\]>/d;p}' "$freedesktop_xml" \
    >"$work/mime-info.dtd"
if [ ! -s "$work/mime-info.dtd" ]; then
    fail "no DTD of shared-mime-info in $freedesktop_xml"
elif [ ! -f "$mime_xml" ]; then
    fail "the package lacks $mime_xml"
else
    quiet xmllint --noout --dtdvalid "$work/mime-info.dtd" "$mime_xml"
    types='//*[local-name()="mime-type"]'
    if [ "$(xmllint --xpath "count($types)" "$mime_xml")" != 1 ] ||
        [ "$(xmllint --xpath "string($types/@type)" "$mime_xml")" != "$mime_type" ]; then
        fail "the MIME XML does not define $mime_type alone"
    fi
    # The database that update-mime-database makes from it, beside the types it builds on.
    mkdir -p "$work/mime/packages"
    cp "$freedesktop_xml" "$mime_xml" "$work/mime/packages/"
    XDG_DATA_DIRS=$work quiet update-mime-database "$work/mime"
    grep -qxF "50:$mime_type:*.lintrel" "$work/mime/globs2" ||
        fail "update-mime-database gave no glob *.lintrel for $mime_type"
    grep -qxF "$mime_type text/plain" "$work/mime/subclasses" ||
        fail "update-mime-database did not make $mime_type a kind of text/plain"
    grep -qxF "$mime_type:text-x-generic" "$work/mime/generic-icons" ||
        fail "update-mime-database gave $mime_type no generic icon text-x-generic"
fi
# A file manager offers the window for the type, and hands it the files chosen.
desktop_key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(desktop_key MimeType)" = "$mime_type;" ] ||
    fail "the desktop entry's MimeType is '$(desktop_key MimeType)', not $mime_type;"
[[ " $(desktop_key Exec) " == *" %F "* ]] ||
    fail "the desktop entry's Exec '$(desktop_key Exec)' does not take the files, %F"
[ "$(xmllint --xpath 'string(/component/provides/mediatype)' "$metainfo")" = "$mime_type" ] ||
    fail "the metainfo does not provide the media type $mime_type"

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
