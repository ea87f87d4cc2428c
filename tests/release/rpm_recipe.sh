#!/bin/sh
# Fails unless the newest %changelog entry of the RPM build recipe is this
# release: its date (seconds since 1970), maintainer and version-release,
# as the build states them.
# Usage: rpm_recipe.sh RECIPE VERSION PACKAGE_RELEASE EPOCH MAINTAINER
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
recipe=$1 version=$2 package_release=$3 epoch=$4 maintainer=$5
[ -r "$recipe" ] || fail "cannot read $recipe"
entry=$(sed -n '/^%changelog/,$ { /^\* /{ p; q; } }' "$recipe")
date=$(date -u -d "@$epoch" '+%a %b %d %Y') || fail "not a time: $epoch"
expected="* $date $maintainer - $version-$package_release"
[ "$entry" = "$expected" ] || fail "the recipe's newest changelog entry is '$entry', the build's '$expected'"
