#!/bin/sh
# Fails unless the RPM build recipe is this release: its Version and Release, and
# its newest %changelog entry's date (seconds since 1970), maintainer and
# version-release, as the build states them. The recipe must write them
# literally, for rpmbuild -ta to find them; Release may add %{?dist}.
# Usage: rpm_recipe.sh RECIPE VERSION PACKAGE_RELEASE EPOCH MAINTAINER
recipe=$1 version=$2 package_release=$3 epoch=$4 maintainer=$5
status=0
differs() {
    echo "the recipe's $1 is '$2', the build's '$3'"
    status=1
}
tag() {
    sed -n "s/^$1: *//p" "$recipe" | head -n 1
}
found=$(tag Version)
[ "$found" = "$version" ] || differs Version "$found" "$version"
found=$(tag Release | sed 's/%{?dist}$//')
[ "$found" = "$package_release" ] || differs Release "$found" "$package_release"
entry=$(sed -n '/^%changelog/,$ { /^\* /{ p; q; } }' "$recipe")
date=$(date -u -d "@$epoch" '+%a %b %d %Y') || exit 1
expected="* $date $maintainer - $version-$package_release"
[ "$entry" = "$expected" ] || differs "newest changelog entry" "$entry" "$expected"
exit $status
