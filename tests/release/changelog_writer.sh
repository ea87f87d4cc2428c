#!/bin/sh
# The changelog writer, cmake/Changelog.cmake, on a copy of the files it
# writes, for a new version: it refuses a day that does not exist and one
# before the newest entry's, writing nothing, and takes that entry's own
# day and a leap day, each entry then dated that day, with the version and
# maintainer of the build (BUILD/facts.sh), as dpkg reads them.
# Usage: changelog_writer.sh SOURCE BUILD   (cmake, dch, faketime and GNU date on the PATH)
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"

[ $# -eq 2 ] || fail "usage: changelog_writer.sh SOURCE BUILD"
source=$1
# shellcheck source=/dev/null # written by configure
. "$2/facts.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
files="CHANGELOG packaging/debian/changelog packaging/divide.spec.in"
mkdir -p "$scratch/cmake" "$scratch/packaging/debian" "$scratch/before/packaging/debian"
for file in Changelog.cmake ScriptWords.cmake Tools.cmake tools.txt; do
    cp "$source/cmake/$file" "$scratch/cmake/"
done
sed 's/^project(divide VERSION [^ )]*/project(divide VERSION 99.0.0/' "$source/CMakeLists.txt" >"$scratch/CMakeLists.txt"
for file in $files; do
    cp "$source/$file" "$scratch/before/$file"
done
write() {
    for file in $files; do
        cp "$scratch/before/$file" "$scratch/$file"
    done
    cmake -P "$scratch/cmake/Changelog.cmake" "$1" "A change." >"$scratch/out" 2>&1
}

newest=$(dpkg-parsechangelog -l "$source/CHANGELOG" -STimestamp)
newest_day=$(date -u -d "@$newest" +%Y-%m-%d)
day_before=$(date -u -d "@$((newest - 86400))" +%Y-%m-%d)

# `refused DATE REASON`: the writer fails for REASON and leaves every file as it was.
refused() {
    if write "$1"; then
        fail "$1 was taken"
    fi
    grep -q "$2" "$scratch/out" || fail "$1 was refused for another reason than '$2': $(cat "$scratch/out")"
    for file in $files; do
        cmp -s "$scratch/$file" "$scratch/before/$file" || fail "$1 was refused, but $file changed"
    done
}
refused 2026-13-01 'no such day'
refused 2026-02-30 'no such day'
refused 2027-02-29 'no such day'
refused 2026-00-10 'no such day'
refused "$day_before" 'comes before the newest entry'

# `taken DATE`: the writer's entries of DATE, at 00:00 UTC, by the build's
# maintainer, for 99.0.0 and its package release.
taken() {
    write "$1" || fail "$1 was refused: $(cat "$scratch/out")"
    epoch=$(date -u -d "$1" +%s)
    for entry in CHANGELOG:99.0.0 packaging/debian/changelog:99.0.0-$DIVIDE_PACKAGE_RELEASE; do
        file=${entry%%:*} version=${entry#*:}
        for field in Version:"$version" Timestamp:"$epoch" Maintainer:"$DIVIDE_MAINTAINER"; do
            name=${field%%:*} expected=${field#*:}
            found=$(dpkg-parsechangelog -l "$scratch/$file" -S"$name")
            [ "$found" = "$expected" ] || fault "$1: the $name of $file's entry is $found, not $expected"
        done
    done
    rpm="* $(date -u -d "$1" '+%a %b %d %Y') $DIVIDE_MAINTAINER - 99.0.0-$DIVIDE_PACKAGE_RELEASE"
    grep -qxF "$rpm" "$scratch/packaging/divide.spec.in" || fault "$1: the RPM recipe has no entry $rpm"
}
taken "$newest_day"
taken 2096-02-29
[ "$faults" -eq 0 ] || fail "the changelog writer's entries are not the ones asked for"
echo "the changelog writer refuses days that do not exist or come too early, and takes the newest entry's day and a leap day"
