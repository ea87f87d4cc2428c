#!/bin/sh
# Writes the third-party notices of a program with libraries linked in (a
# static build, the Windows build) to OUT: each library the linker took
# code from, by the linker's map of the program (BUILD/divide.map), with the
# Debian package it came from, its licence, the package's copyright file as
# Debian installs it and, for the GNU C Library, the LGPL's text and the
# exact Debian source package that has its source. Run at release time on
# the release's own builds, so the notices are those of what went in.
# Usage: packaging/notices.sh BUILD OUT
set -eu
# shellcheck source=SCRIPTDIR/../tests/common.sh
. "$(dirname "$0")/../tests/common.sh"

[ $# -eq 2 ] || fail "usage: notices.sh BUILD OUT"
build=$1 out=$2
map=$build/divide.map
[ -f "$map" ] || fail "$map not found: is $build a static or Windows build?"
# shellcheck source=/dev/null # written by configure
. "$build/facts.sh"
trap 'rm -f "$out.inputs" "$out.owned" "$out.tmp"' EXIT

# What went in: the archives that gave members, and the object files loaded
# by path (start files); the project's own are named relative to the build.
# An archive's member starts a line only in the map's list of the members
# included, found so and not by its heading, which ld writes in the
# builder's language.
inputs=$(
    sed -n 's|^\(/[^ (]*\.a\)(.*|\1|p' "$map"
    sed -n 's|^LOAD \(/.*\.o\)$|\1|p' "$map"
)
[ -n "$inputs" ] || fail "$map names no library: not a map of GNU ld?"

# Each input's Debian package and that package's source, as
# "source package file" lines.
printf '%s\n' "$inputs" | LC_ALL=C sort -u >"$out.inputs"
while read -r file; do
    package=
    for path in "$(realpath "$file")" "$(realpath -s "$file")"; do
        package=$(dpkg -S "$path" 2>/dev/null) && break
    done
    [ -n "$package" ] || fail "no Debian package has $file"
    package=$(echo "$package" | sed -n '1s/[:,]* .*//p')
    echo "$(dpkg-query -W -f '${source:Package}' "$package") $package ${file##*/}"
done <"$out.inputs" >"$out.owned"
owned=$(LC_ALL=C sort -u "$out.owned")

# One section for each source package: `section SOURCE`.
section() {
    source=$1
    packages=$(printf '%s\n' "$owned" | awk -v s="$source" '$1 == s { print $2 }' | uniq)
    files=$(printf '%s\n' "$owned" | awk -v s="$source" '$1 == s { print $3 }' | LC_ALL=C sort -u |
        tr '\n' ' ' | sed 's/ $//')
    binaries=
    for package in $packages; do
        binaries="$binaries${binaries:+, }${package%:*} $(dpkg-query -W -f '${Version}' "$package")"
    done
    first=$(printf '%s\n' "$packages" | head -n 1)
    source_version=$(dpkg-query -W -f '${source:Version}' "$first")
    version=$(dpkg-query -W -f '${Version}' "$first")
    lgpl="GNU Lesser General Public License, version 2.1 or later (its text ends this section)"
    case $source in
    glibc)
        library="The GNU C Library" licence=$lgpl
        origin="the Debian source package glibc $source_version"
        ;;
    cross-toolchain-base)
        library="The GNU C Library" licence=$lgpl
        origin="Debian's GNU C Library ${version%cross*}, as the Debian source package cross-toolchain-base $source_version (which holds its source) builds it for $DIVIDE_DEBIAN_ARCH"
        ;;
    gcc-[0-9]* | gcc-mingw-w64)
        library="The GCC runtime libraries"
        licence="GNU General Public License, version 3 or later, with the GCC Runtime Library Exception, version 3.1, which lets a program compiled by GCC carry them under terms of its own (both in the copyright file below)"
        origin="the Debian source package $source $source_version"
        ;;
    mingw-w64)
        library="The mingw-w64 runtime and its POSIX threads library (winpthreads)"
        licence="permissive licences, whose notices the copyright file below reproduces"
        origin="the Debian source package mingw-w64 $source_version"
        ;;
    *)
        fail "no notice is known for the Debian source package $source (of $packages: $files)"
        ;;
    esac
    copyright=/usr/share/doc/${first%:*}/copyright
    [ -f "$copyright" ] || fail "$copyright not found"
    printf '%s\n' ================================================================================ \
        "$library" ================================================================================ \
        "Linked in: $files" "From: $binaries; built from $origin." "Licence: $licence."
    case $source in glibc | cross-toolchain-base)
        printf '%s\n' "Source: as the licence asks, the library's complete source is the Debian" \
            "source package $source $source_version, from any Debian mirror" \
            "(apt-get source $source=$source_version) or from" \
            "https://snapshot.debian.org/package/$source/$(echo "$source_version" | sed 's/+/%2B/g')/"
        ;;
    esac
    printf '\n---- %s, as Debian installs it ----\n\n' "$copyright"
    cat "$copyright"
    case $source in glibc | cross-toolchain-base)
        printf '\n---- /usr/share/common-licenses/LGPL-2.1 ----\n\n'
        cat /usr/share/common-licenses/LGPL-2.1
        ;;
    esac
    echo
}

{
    printf '%s\n' "Third-party notices of divide $DIVIDE_VERSION" "" \
        "The program in this archive has libraries linked into it: besides divide's" \
        "own code (see LICENSE), it holds parts of the libraries below, as the linker" \
        "took them from these Debian packages when the release was built." ""
    for source in $(printf '%s\n' "$owned" | cut -d' ' -f1 | uniq); do
        section "$source"
    done
} >"$out.tmp"
mv "$out.tmp" "$out"
