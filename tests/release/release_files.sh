#!/bin/sh
# The README's Download section names exactly the files of the release
# list, packaging/release-files.txt, its names filled in from FACTS (a
# build's facts.sh): its table, each row a file in backquotes or a pattern
# of them with <arch> and the architectures in backquotes in the row's
# second cell, <version> standing for the version; and the README names no
# other file of a release anywhere.
# Usage: release_files.sh SOURCE FACTS
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
[ $# -eq 2 ] || fail "usage: release_files.sh SOURCE FACTS"
source=$1 facts=$2
# shellcheck source=/dev/null # written by configure
. "$facts"

listed=$(sh "$source/packaging/release-files.sh" "$facts" -f name)

# `differ WHAT_A A WHAT_B B`: says what each of two lists has that the other
# has not, and fails if anything.
differ() {
    only_a=$(echo "$2" | grep -vxF -e "$4" || true)
    only_b=$(echo "$4" | grep -vxF -e "$2" || true)
    [ -z "$only_a$only_b" ] || fail "$1 and $3 differ:
  only $1: $(echo "$only_a" | paste -sd ' ')
  only $3: $(echo "$only_b" | paste -sd ' ')"
}

section=$(awk '/^### Download$/ { on = 1; next } on && /^#/ { exit } on' "$source/README.md")
[ -n "$section" ] || fail "README.md has no section ### Download"
named=$(echo "$section" | awk -v version="$DIVIDE_VERSION" '
    # The words in backquotes of a cell, into words[1..n].
    function quoted(cell, words,   n) {
        n = 0
        while (match(cell, /`[^`]*`/)) {
            words[++n] = substr(cell, RSTART + 1, RLENGTH - 2)
            cell = substr(cell, RSTART + RLENGTH)
        }
        return n
    }
    /^\| *`/ {
        split($0, cells, "|")
        files = quoted(cells[2], file)
        archs = quoted(cells[3], arch)
        for (i = 1; i <= files; i++) {
            gsub(/<version>/, version, file[i])
            if (file[i] !~ /<arch>/) { print file[i]; continue }
            if (archs == 0) { print "a row names " file[i] " but no architecture" > "/dev/stderr"; exit 1 }
            for (j = 1; j <= archs; j++) { name = file[i]; sub(/<arch>/, arch[j], name); print name }
        }
    }')
differ "the release list" "$(echo "$listed" | LC_ALL=C sort)" \
    "the README's Download table" "$(echo "$named" | LC_ALL=C sort -u)"
# Wherever else the README names a release's file (the install lines,
# building from the source archive), it is one of the list's: <version>
# stands for the version, a * for any characters, and a command's output,
# as $(dpkg --print-architecture), for a word of the list.
version=$(echo "$DIVIDE_VERSION" | sed 's/[.]/[.]/g')
grep -oE 'divide[-_]([^ /`<>*$]|<version>|[*]|[$][(][^)]*[)])*[.](deb|rpm|tar[.]gz|tar[.]xz|zip|dsc)' \
    "$source/README.md" | while IFS= read -r file; do
    pattern=$(printf '%s\n' "$file" |
        sed -e 's/[.]/[.]/g' -e "s/<version>/$version/g" -e 's/[*]/.*/g' -e 's/[$]([^)]*)/[a-z0-9.+~-]*/g')
    echo "$listed" | grep -qx -e "$pattern" || fail "README.md names $file, which the release list has not"
done
echo "the README's Download section names the $(echo "$listed" | wc -l) files of the release list"
