#!/bin/sh
# The one reader of packaging/release-files.txt: prints its rows, one a
# line, as "name arch kind", the names filled in from FACTS (a build's
# facts.sh) and cmake/architectures.txt, a row of arch * once for each
# release architecture. With KINDs, only the rows of those kinds; with -a
# ARCH, only those of that architecture; with -f FIELD (name, arch or
# kind), only that field of each row, and for arch each architecture once,
# "-" left out.
# Usage: packaging/release-files.sh FACTS [-a ARCH] [-f FIELD] [KIND...]
set -eu
# shellcheck source=SCRIPTDIR/../tests/common.sh
. "$(dirname "$0")/../tests/common.sh"

usage="usage: release-files.sh FACTS [-a ARCH] [-f name|arch|kind] [KIND...]"
[ $# -ge 1 ] || fail "$usage"
facts=$1
shift
arch_wanted='' field=''
while [ $# -gt 0 ]; do
    case $1 in
    -a) [ $# -ge 2 ] || fail "$usage"; arch_wanted=$2; shift 2 ;;
    -f)
        [ $# -ge 2 ] || fail "$usage"
        case $2 in name | arch | kind) field=$2 ;; *) fail "no field $2" ;; esac
        shift 2
        ;;
    -*) fail "$usage" ;;
    *) break ;;
    esac
done
[ -f "$facts" ] || fail "$facts not found: is it a configured build tree's facts.sh?"
# shellcheck source=/dev/null # written by configure
. "$facts"
list=$(dirname "$0")/release-files.txt
kinds=" source debian-source deb source-rpm rpm portable windows checksums "
for kind; do
    case $kinds in *" $kind "*) ;; *) fail "no kind $kind" ;; esac
done

[ -n "${DIVIDE_RELEASE_ARCHITECTURES:-}" ] || fail "$facts names no release architecture"

# The list's rows, a row of arch * once for each release architecture.
rows() {
    while read -r name arch kind extra; do
        case $name in '' | '#'*) continue ;; esac
        if [ -z "$kind" ] || [ -n "$extra" ]; then
            fail "$list: a row not of three fields: $name $arch $kind $extra"
        fi
        case $arch$name in
        '*'*@ARCH@*)
            for each in $DIVIDE_RELEASE_ARCHITECTURES; do
                echo "$name" "$each" "$kind" | sed "s/@ARCH@/$each/g"
            done
            ;;
        '*'* | *@ARCH@*) fail "$list: $name: @ARCH@ and arch * go together" ;;
        *) echo "$name $arch $kind" ;;
        esac
    done <"$list"
}

all=$(rows)
seen=" "
while read -r name arch kind; do
    case $kinds in *" $kind "*) ;; *) fail "$list: $name: no kind $kind" ;; esac
    if [ $# -gt 0 ]; then
        case " $* " in *" $kind "*) ;; *) continue ;; esac
    fi
    [ -z "$arch_wanted" ] || [ "$arch" = "$arch_wanted" ] || continue
    name=$(echo "$name" | sed "s/@VERSION@/$DIVIDE_VERSION/g; s/@PACKAGE_RELEASE@/$DIVIDE_PACKAGE_RELEASE/g")
    case $name in *@RPM@*)
        rpm=$(cmake -P "$(dirname "$0")/../cmake/Architectures.cmake" "$arch" rpm)
        [ "$rpm" != - ] || fail "$list: $name: $arch has no RPM architecture"
        name=$(echo "$name" | sed "s/@RPM@/$rpm/g")
        ;;
    esac
    case $name in *@*) fail "$list: $name: an unknown placeholder" ;; esac
    case $field in
    '') echo "$name $arch $kind" ;;
    name) echo "$name" ;;
    kind) echo "$kind" ;;
    arch)
        case $seen in *" $arch "*) continue ;; esac
        seen="$seen$arch "
        [ "$arch" = - ] || echo "$arch"
        ;;
    esac
done <<EOF
$all
EOF
