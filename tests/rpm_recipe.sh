#!/bin/sh
# Fails unless the RPM spec is this release: its Version and Release, and
# its newest %changelog entry's date (seconds since 1970), maintainer and
# version-release, as the build states them. The spec must write them
# literally, for rpmbuild -ta to find them; Release may add %{?dist}.
# Usage: rpm_spec.sh SPEC VERSION RELEASE EPOCH MAINTAINER
spec=$1 version=$2 release=$3 epoch=$4 maintainer=$5
status=0
differs() {
    echo "the spec's $1 is '$2', the build's '$3'"
    status=1
}
tag() {
    sed -n "s/^$1: *//p" "$spec" | head -n 1
}
found=$(tag Version)
[ "$found" = "$version" ] || differs Version "$found" "$version"
found=$(tag Release | sed 's/%{?dist}$//')
[ "$found" = "$release" ] || differs Release "$found" "$release"
entry=$(sed -n '/^%changelog/,$ { /^\* /{ p; q; } }' "$spec")
date=$(date -u -d "@$epoch" '+%a %b %d %Y') || exit 1
expected="* $date $maintainer - $version-$release"
[ "$entry" = "$expected" ] || differs "newest changelog entry" "$entry" "$expected"
exit $status
