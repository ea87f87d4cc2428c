#!/bin/sh
# Checks of the scripts around the build, against the lists they read:
#
#   machinery.sh build-machine SOURCE    every script takes the build
#       machine's row from `cmake -P cmake/Architectures.cmake native`,
#       which gives the row that dpkg --print-architecture names (a stand-in
#       dpkg names each in turn), and fails on a machine of no row
#   machinery.sh install-lines SOURCE    CONTRIBUTING.md's apt install lines
#       are packaging/tools.sh's packages of each purpose, on amd64, and the
#       README's is the build purpose's
# Usage: machinery.sh CHECK SOURCE   (cmake on the PATH)
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"

[ $# -eq 2 ] || fail "usage: machinery.sh build-machine|install-lines SOURCE"
check=$1 source=$2
cd "$source"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# `as_if ARCH COMMAND...`: COMMAND on a machine whose dpkg names ARCH.
as_if() {
    mkdir -p "$scratch/$1"
    printf '#!/bin/sh\necho %s\n' "$1" >"$scratch/$1/dpkg"
    chmod +x "$scratch/$1/dpkg"
    arch=$1
    shift
    PATH=$scratch/$arch:$PATH "$@"
}

case $check in
build-machine)
    rows=$(cmake -P cmake/Architectures.cmake)
    echo "$rows" | while read -r debian _; do
        found=$(as_if "$debian" cmake -P cmake/Architectures.cmake native)
        [ "$found" = "$(echo "$rows" | grep "^$debian ")" ] ||
            fail "on $debian, the build machine's row is: $found"
        # Its cross tools are every other row's.
        triplet=$(echo "$found" | cut -d ' ' -f 2)
        cross=$(as_if "$debian" sh packaging/tools.sh packages cross)
        case " $cross " in *" g++-$triplet "*) fail "on $debian, the cross tools hold g++-$triplet" ;; esac
    done
    if as_if alpha cmake -P cmake/Architectures.cmake native >"$scratch/out" 2>&1; then
        fail "a machine of no row has one: $(cat "$scratch/out")"
    fi
    grep -q 'no row for this machine' "$scratch/out" || fail "a machine of no row: $(cat "$scratch/out")"
    # No script finds the machine another way.
    scripts=$(find .ci packaging -type f | LC_ALL=C sort | while read -r file; do
        case $file in *.sh) echo "$file" ;; *) if head -n 1 "$file" | grep -q '^#!.*sh'; then echo "$file"; fi ;; esac
    done)
    # shellcheck disable=SC2086 # one word each
    others=$(grep -nE 'native=|dpkg --print-architecture' $scripts | grep -vE 'Architectures.cmake"? native' || true)
    [ -z "$others" ] || fail "scripts find the build machine another way:
$others"
    echo "every script takes the build machine's row from dpkg's architecture"
    ;;
install-lines)
    for purpose in build develop cross packages; do
        line="    sudo apt install $(as_if amd64 sh packaging/tools.sh packages "$purpose")"
        grep -qxF "$line" CONTRIBUTING.md || fail "CONTRIBUTING.md has no line for $purpose:
$line"
    done
    line="    sudo apt update && sudo apt install $(sh packaging/tools.sh packages build)"
    grep -qxF "$line" README.md || fail "README.md has no line for the build:
$line"
    echo "CONTRIBUTING.md's and the README's install lines are packaging/tools.txt's"
    ;;
*) fail "no check $check" ;;
esac
