#!/bin/sh
# The scripts' reader of cmake/tools.txt, the list of every tool the project
# uses (configure reads it for itself, cmake/Tools.cmake). Each WHAT is a
# purpose of the list (build, develop, cross, packages, ci) or a tool of it,
# its placeholders filled in for each cross target.
#
#   tools.sh need WHAT...       fails, naming each missing tool with its
#                               Debian package, unless all are here
#   tools.sh missing WHAT...    prints the packages of the missing ones, one
#                               a line, for apt-get install
#   tools.sh packages WHAT...   prints every package, sorted, on one line,
#                               for apt install
# Usage: sh packaging/tools.sh need|missing|packages WHAT...   (from the checkout)
set -eu
# shellcheck source=SCRIPTDIR/../tests/common.sh
. "$(dirname "$0")/../tests/common.sh"

usage="usage: tools.sh need|missing|packages WHAT..."
[ $# -ge 2 ] || fail "$usage"
mode=$1
shift
here=$(dirname "$0")
list=$here/../cmake/tools.txt

# `rows`: "tool package purposes" of the list, the placeholders filled in
# for each cross target.
rows() {
    targets=$(
        # Without cmake, which is on the list, there is no table to read yet.
        have cmake || exit 0
        native=$(cmake -P "$here/../cmake/Architectures.cmake" native debian)
        cmake -P "$here/../cmake/Architectures.cmake" debian triplet qemu | while read -r debian triplet qemu; do
            [ "$debian" = "$native" ] || echo "$triplet $qemu"
        done
    )
    while read -r tool package purposes extra; do
        case $tool in '' | '#'*) continue ;; esac
        if [ -z "$purposes" ] || [ -n "$extra" ]; then fail "$list: a row not of three fields: $tool"; fi
        case $tool$package in
        *'<'*)
            echo "$targets" | while read -r triplet qemu; do
                echo "$tool $package $purposes" | sed "s/<triplet>/$triplet/g; s/<qemu>/$qemu/g"
            done
            ;;
        *) echo "$tool $package $purposes" ;;
        esac
    done <"$list"
}

# The rows WHAT asks for, "tool package": those of each purpose named, and
# each tool named.
all=$(rows)
for what; do
    echo "$all" | awk -v what="$what" '$1 == what || index("," $3 ",", "," what ",") { found = 1 }
        END { exit !found }' || fail "$list names no purpose or tool $what"
done
wanted=$(echo "$all" | awk -v wanted=" $* " '{
    n = split($3, purposes, ",")
    for (i = 1; i <= n; i++) if (index(wanted, " " purposes[i] " ")) { print $1, $2; next }
    if (index(wanted, " " $1 " ")) print $1, $2
}')

here_already() {
    case $1 in
    /*) [ -e "$1" ] ;;
    *) have "$1" ;;
    esac
}

case $mode in
need)
    missing=$(echo "$wanted" | while read -r tool package; do
        here_already "$tool" || echo "  $tool (Debian: $package)"
    done)
    [ -z "$missing" ] || fail "missing tools:
$missing"
    ;;
missing)
    echo "$wanted" | while read -r tool package; do
        here_already "$tool" || echo "$package"
    done | sort -u
    ;;
packages)
    echo "$wanted" | cut -d ' ' -f 2 | sort -u | tr '\n' ' ' | sed 's/ $/\n/'
    ;;
*) fail "$usage" ;;
esac
