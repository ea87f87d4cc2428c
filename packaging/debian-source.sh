#!/bin/sh
# Makes the Debian source package from the release's source archive, into
# DIST beside it:
#
#   divide_VERSION.orig.tar.gz                   the source archive, byte for byte
#   divide_VERSION-PACKAGE_RELEASE.debian.tar.xz  its packaging/debian/ as debian/
#   divide_VERSION-PACKAGE_RELEASE.dsc           their description (unsigned)
#
# The versions are those of the archive's packaging/debian/changelog; given
# a configured build tree, its facts.sh must agree with them. The Debian
# files take that changelog entry's date, and their modes are set here, so
# the builder's clock, umask and folder leave no trace.
# Usage: packaging/debian-source.sh DIST [BUILD]   (run from the checkout)
set -eu
# shellcheck source=SCRIPTDIR/../tests/common.sh
. "$(dirname "$0")/../tests/common.sh"

if [ $# -lt 1 ] || [ $# -gt 2 ]; then fail "usage: packaging/debian-source.sh DIST [BUILD]"; fi
dist=$1
sh "$(dirname "$0")/tools.sh" need dpkg-source dpkg-parsechangelog

changelog=packaging/debian/changelog
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
upstream=${version%-*}
package_release=${version##*-}
if [ $# -eq 2 ]; then
    # shellcheck source=/dev/null # written by configure
    . "$2/facts.sh"
    [ "$DIVIDE_VERSION-$DIVIDE_PACKAGE_RELEASE" = "$upstream-$package_release" ] ||
        fail "$changelog is for $version, the build for $DIVIDE_VERSION-$DIVIDE_PACKAGE_RELEASE"
fi
archive=$dist/divide-$upstream.tar.gz
[ -f "$archive" ] || fail "no $archive"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$archive" "$scratch/divide_$upstream.orig.tar.gz"
tree=$scratch/divide-$upstream
tar -C "$scratch" -xzpf "$archive"
[ -d "$tree/packaging/debian" ] || fail "$archive has no divide-$upstream/packaging/debian"
cmp -s "$changelog" "$tree/$changelog" ||
    fail "$archive's $changelog is not this checkout's: make the archive from this commit"

cp -R "$tree/packaging/debian" "$tree/debian"
chmod -R u=rwX,go=rX "$tree/debian"
epoch=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)
find "$tree/debian" -exec touch -h -d "@$epoch" {} +
(cd "$scratch" && SOURCE_DATE_EPOCH=$epoch dpkg-source --build "divide-$upstream") ||
    fail "dpkg-source failed"

for file in "divide_$upstream.orig.tar.gz" "divide_$version.debian.tar.xz" "divide_$version.dsc"; do
    cp "$scratch/$file" "$dist/$file"
    chmod 644 "$dist/$file"
done
