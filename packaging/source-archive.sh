#!/bin/sh
# Makes the release's source archive, DIST/divide-VERSION.tar.gz: this
# checkout's last commit, its tracked files under divide-VERSION/, and the
# RPM build recipe with BUILD's facts (packaging/rpm-recipe.cmake) as
# divide-VERSION/packaging/divide.spec, for rpmbuild -ta. Times are the
# commit's, owners root and modes 0644 or 0755 whatever the umask, so that
# it is the same bytes wherever it is made.
# Usage: packaging/source-archive.sh DIST BUILD   (from the checkout)
set -eu
# shellcheck source=SCRIPTDIR/../tests/common.sh
. "$(dirname "$0")/../tests/common.sh"

[ $# -eq 2 ] || fail "usage: packaging/source-archive.sh DIST BUILD"
dist=$1 build=$2
[ -f "$build/facts.sh" ] || fail "$build is no configured build tree (no facts.sh)"
# shellcheck source=/dev/null # written by configure
. "$build/facts.sh"
recipe=$(mktemp -d)
trap 'rm -rf "$recipe"' EXIT
cmake -D VERSION="$DIVIDE_VERSION" -D PACKAGE_RELEASE="$DIVIDE_PACKAGE_RELEASE" \
    -D SUMMARY="$DIVIDE_DESCRIPTION" -D OUT="$recipe/divide.spec" -P "$(dirname "$0")/rpm-recipe.cmake"
mkdir -p "$dist"
git -c tar.umask=022 archive --format=tar \
    --prefix="divide-$DIVIDE_VERSION/packaging/" --add-file="$recipe/divide.spec" \
    --prefix="divide-$DIVIDE_VERSION/" HEAD | gzip -9n >"$dist/divide-$DIVIDE_VERSION.tar.gz"
