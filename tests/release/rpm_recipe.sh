#!/bin/sh
# Fails unless the newest %changelog entry of the RPM build recipe (as
# configure made it) is this release: its date (seconds since 1970),
# maintainer and version-release, as the build states them.
# Usage: rpm_recipe.sh RECIPE VERSION PACKAGE_RELEASE EPOCH MAINTAINER
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
recipe=$1 version=$2 package_release=$3 epoch=$4 maintainer=$5
[ -r "$recipe" ] || fail "cannot read $recipe"
status=0
differs() {
    echo "the recipe's $1 is '$2', the build's '$3'"
    status=1
}
entry=$(sed -n '/^%changelog/,$ { /^\* /{ p; q; } }' "$recipe")
date=$(date -u -d "@$epoch" '+%a %b %d %Y') || fail "not a time: $epoch"
expected="* $date $maintainer - $version-$package_release"
[ "$entry" = "$expected" ] || differs "newest changelog entry" "$entry" "$expected"
exit $status
