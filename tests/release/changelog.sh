#!/bin/sh
# Fails unless the newest entry of the Debian changelog is this release: its
# version, its date (seconds since 1970) and its maintainer as the build
# states them. Given CMAKE, also unless CMake's reading of that entry's date
# is dpkg's with the entry at other zone offsets than its own.
#
# Of CHANGELOG, whose date is the build's release date, this holds CMake's
# reading against dpkg's: it cannot see the entry moved to another day,
# which the Debian and RPM changelogs' checks see.
# Usage: changelog.sh CHANGELOG VERSION EPOCH MAINTAINER [CMAKE]
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
changelog=$1 version=$2 epoch=$3 maintainer=$4 cmake=${5:-}
for field in Version:"$version" Timestamp:"$epoch" Maintainer:"$maintainer"; do
    name=${field%%:*} expected=${field#*:}
    found=$(dpkg-parsechangelog -l "$changelog" -S"$name") || exit 1
    [ "$found" = "$expected" ] || fault "the changelog's $name is $found, the build's $expected"
done
if [ -n "$cmake" ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # East and west of Greenwich, in whole hours and with minutes.
    for zone in +0100 -0930 +1345; do
        awk -v zone="$zone" '!done && /^ -- / { sub(/[-+][0-9][0-9][0-9][0-9]$/, zone); done = 1 } { print }' \
            "$changelog" >"$scratch/changelog"
        dpkg=$(dpkg-parsechangelog -l "$scratch/changelog" -STimestamp) || exit 1
        read_by_cmake=$("$cmake" -D CHANGELOG="$scratch/changelog" -P "$(dirname "$0")/changelog_epoch.cmake") ||
            exit 1
        [ "$read_by_cmake" = "$dpkg" ] || fault "at $zone CMake reads the date as $read_by_cmake, dpkg as $dpkg"
    done
fi
[ "$faults" -eq 0 ] || fail "$changelog is not this release"
