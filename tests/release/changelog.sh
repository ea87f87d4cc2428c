#!/bin/sh
# Fails unless the newest entry of the Debian changelog is this release: its
# version, its date (seconds since 1970) and its maintainer as the build
# states them.
# Usage: changelog.sh CHANGELOG VERSION EPOCH MAINTAINER
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
changelog=$1 version=$2 epoch=$3 maintainer=$4
for field in Version:"$version" Timestamp:"$epoch" Maintainer:"$maintainer"; do
    name=${field%%:*} expected=${field#*:}
    found=$(dpkg-parsechangelog -l "$changelog" -S"$name") || exit 1
    [ "$found" = "$expected" ] || fault "the changelog's $name is $found, the build's $expected"
done
[ "$faults" -eq 0 ] || fail "$changelog is not this release"
