#!/bin/sh
# mmdebstrap's customize hook for the chroots of packaging/debs.sh: installs
# the build-dependencies of a Debian source's debian/control, so that sbuild
# installs and fetches nothing. mmdebstrap runs it with the chroot's path;
# debs.sh names, in the environment, the source's debian folder
# (DIVIDE_DEBIAN) and the Debian architecture built for (DIVIDE_HOST): the
# chroot's own, or another, which is cross-built (profiles cross and
# nocheck) and also gets what sbuild adds to a cross build: the target's C
# and C++ libraries, of the release's own compiler, and fakeroot.
# Usage: build-deps-hook.sh CHROOT   (as mmdebstrap's --customize-hook)
set -eu
root=$1
mkdir "$root/tmp/build-deps"
cp -R "$DIVIDE_DEBIAN" "$root/tmp/build-deps/debian"
if [ "$DIVIDE_HOST" = "$(chroot "$root" dpkg --print-architecture)" ]; then
    chroot "$root" apt-get build-dep -y /tmp/build-deps
else
    chroot "$root" apt-get build-dep -y --host-architecture "$DIVIDE_HOST" -P cross,nocheck /tmp/build-deps
    chroot "$root" apt-get install -y fakeroot "libc6-dev:$DIVIDE_HOST" \
        "libstdc++-$(chroot "$root" gcc -dumpversion)-dev:$DIVIDE_HOST"
fi
rm -r "$root/tmp/build-deps"
