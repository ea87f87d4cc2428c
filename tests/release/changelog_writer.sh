#!/bin/sh
# The changelog writer, cmake/Changelog.cmake, on a copy of the files it
# writes, for a new version: it refuses a day that does not exist and one
# before the newest entry, writing nothing, and dates a leap day right in
# every changelog.
# Usage: changelog_writer.sh SOURCE   (cmake and GNU date on the PATH)
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"

[ $# -eq 1 ] || fail "usage: changelog_writer.sh SOURCE"
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
files="CHANGELOG packaging/debian/changelog packaging/divide.spec.in"
mkdir -p "$scratch/cmake" "$scratch/packaging/debian" "$scratch/before/packaging/debian"
for file in Changelog.cmake ScriptWords.cmake Tools.cmake tools.txt; do
    cp "$source/cmake/$file" "$scratch/cmake/"
done
sed 's/^project(divide VERSION [^ )]*/project(divide VERSION 99.0.0/' "$source/CMakeLists.txt" >"$scratch/CMakeLists.txt"
for file in $files; do
    cp "$source/$file" "$scratch/$file"
    cp "$source/$file" "$scratch/before/$file"
done

# The day before the newest entry's.
newest=$(sed -n 's/^ -- .*>  //p' "$source/CHANGELOG" | head -n 1)
newest=$(date -u -d "$newest" +%s) || fail "the newest entry's date cannot be read"
day_before=$(date -u -d "@$((newest - 86400))" +%Y-%m-%d)

# `refused DATE REASON`: the writer fails for REASON and leaves every file as it was.
refused() {
    if cmake -P "$scratch/cmake/Changelog.cmake" "$1" "A change." >"$scratch/out" 2>&1; then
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

cmake -P "$scratch/cmake/Changelog.cmake" 2096-02-29 "A change." >"$scratch/out" 2>&1 ||
    fail "2096-02-29 was refused: $(cat "$scratch/out")"
grep -qxF ' -- The divide authors <divide@example.org>  Wed, 29 Feb 2096 00:00:00 +0000' "$scratch/CHANGELOG" ||
    fail "CHANGELOG has no entry of Wed, 29 Feb 2096: $(head -n 6 "$scratch/CHANGELOG")"
grep -qF '  Wed, 29 Feb 2096 00:00:00 +0000' "$scratch/packaging/debian/changelog" ||
    fail "packaging/debian/changelog has no entry of 29 Feb 2096"
grep -q '^\* Wed Feb 29 2096 .* - 99\.0\.0-' "$scratch/packaging/divide.spec.in" ||
    fail "the RPM recipe has no entry of Wed Feb 29 2096"
echo "the changelog writer refuses days that do not exist or come too early, and dates a leap day"
