#!/bin/sh
# The one reader of packaging/release-files.txt: prints its rows, one a
# line, as "name arch kind", the names filled in from FACTS (a build's
# facts.sh); with KINDs, only the rows of those kinds.
# Usage: packaging/release-files.sh FACTS [KIND...]
set -eu

fail() {
    echo "release-files.sh: $*" >&2
    exit 1
}

[ $# -ge 1 ] || fail "usage: release-files.sh FACTS [KIND...]"
facts=$1
shift
[ -f "$facts" ] || fail "$facts not found: is it a configured build tree's facts.sh?"
. "$facts"
list=$(dirname "$0")/release-files.txt
kinds=" source debian-source deb source-rpm rpm portable windows checksums "
for kind; do
    case $kinds in *" $kind "*) ;; *) fail "no kind $kind" ;; esac
done

while read -r name arch kind extra; do
    case $name in '' | '#'*) continue ;; esac
    [ -n "$kind" ] && [ -z "$extra" ] || fail "$list: a row not of three fields: $name $arch $kind $extra"
    case $kinds in *" $kind "*) ;; *) fail "$list: $name: no kind $kind" ;; esac
    if [ $# -gt 0 ]; then
        case " $* " in *" $kind "*) ;; *) continue ;; esac
    fi
    name=$(echo "$name" | sed "s/@VERSION@/$DIVIDE_VERSION/g; s/@PACKAGE_RELEASE@/$DIVIDE_PACKAGE_RELEASE/g")
    case $name in *@*) fail "$list: $name: an unknown placeholder" ;; esac
    echo "$name $arch $kind"
done <"$list"
