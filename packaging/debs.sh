#!/bin/sh
# Makes the release's .debs from its Debian source package, as Debian's
# builders do: for each Debian architecture named, sbuild builds the one .dsc
# in DIST in a clean chroot (unshare mode: no network while building), the
# machine's own architecture with the package's tests, every other one
# crossed (--host=ARCH, profiles cross,nocheck), all side by side.
#
# Each build keeps its files in WORK/ARCH/: its log (divide_VERSION_ARCH.build),
# .changes, .buildinfo, debug-symbol package and the name of the Debian
# release it was built in (release). Only the package itself,
# divide_VERSION_ARCH.deb, goes into DIST: a user installs that one, and
# the debug symbols stay beside the build for whoever studies that program
# (.ci/loop-lengths reads its counting loop through them).
#
# A chroot is a tarball of a Debian release that has the architecture (the
# first of debian_releases (packaging/debian-roots.sh) whose mirror lists it:
# Debian 12 has no riscv64), made by mmdebstrap --variant=buildd from the
# machine's own Debian sources (the suite, its updates and its security
# archive: packaging/debian-roots.sh) with the build-dependencies for that
# target already installed (its hook, packaging/build-deps-hook.sh). They
# are kept in DIVIDE_CACHE (default ~/.cache/divide), and made again when a
# day old or when the sources, the source package's debian/control or the
# recipe change.
#
# Unshare mode needs user namespaces, and a line for the user running it
# (root too) in /etc/subuid and /etc/subgid, such as root:100000:65536:
# both are checked first, before any chroot is made. The builds run side
# by side (packaging/jobs.sh), each to its end, so that one failure shows
# all.
# Usage: packaging/debs.sh DIST WORK ARCH...   (from the checkout)
set -eu
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/../tests/common.sh
. "$(dirname "$0")/../tests/common.sh"

[ $# -ge 3 ] || fail "usage: packaging/debs.sh DIST WORK ARCH..."
sh "$here/tools.sh" need sbuild mmdebstrap newuidmap dpkg-source flock unshare
# Unshare mode maps the user to subordinate ids, in a user namespace.
user=$(id -un)
for file in /etc/subuid /etc/subgid; do
    grep -q -e "^$user:" -e "^$(id -u):" "$file" 2>/dev/null ||
        fail "$file has no line for $user, which sbuild's unshare mode needs: add one such as $user:100000:65536"
done
unshare --user true 2>/dev/null ||
    fail "this machine makes no user namespace (unshare --user), which sbuild's unshare mode needs"
umask 022
# A .deb is made from its .dsc alone: its times are its changelog entry's,
# as on Debian's builders, not a caller's (release.sh sets the commit's).
unset SOURCE_DATE_EPOCH
mkdir -p "$1" "$2"
dist=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
shift 2
# shellcheck source=packaging/debian-roots.sh
. "$here/debian-roots.sh"
releases=$debian_releases
native=$(cmake -P "$here/../cmake/Architectures.cmake" native debian)

architectures=$*
for arch in $architectures; do
    case $arch in *[!a-z0-9]*) fail "not a Debian architecture: $arch" ;; esac
done
set -- "$dist"/*.dsc
if [ $# -ne 1 ] || [ ! -f "$1" ]; then fail "$dist must hold one .dsc"; fi
dsc=$1
source=$(sed -n 's/^Source: //p' "$dsc")
version=$(sed -n 's/^Version: //p' "$dsc")
debian_tar=$dist/$(sed -n "s/^ [0-9a-f]\{64\} [0-9]* \(.*\.debian\.tar\.[a-z]*\)\$/\1/p" "$dsc" | head -n 1)
[ -f "$debian_tar" ] || fail "$dsc names no debian.tar that $dist holds"

# The chroots hold the build-dependencies that debian/control names,
# installed by build-deps-hook.sh: a change to either, or to chroot_for
# below, is a new chroot (debian_root's KEY).
scratch=$(mktemp -d)
# shellcheck source=packaging/jobs.sh
. "$here/jobs.sh"
trap 'stop_jobs; rm -rf "$scratch"' EXIT
trap 'exit 1' HUP INT TERM
tar -C "$scratch" -xf "$debian_tar" debian/control || fail "$debian_tar has no debian/control"
hook=$(cd "$here" && pwd)/build-deps-hook.sh
control=$({ cat "$scratch/debian/control" "$hook" && sed -n '/^chroot_for() {$/,/^}$/p' "$0"; } |
    sha256sum | cut -c1-12)

# The first release that has ARCH.
release_of() {
    for release in $releases; do
        case " $(debian_architectures "$release") " in *" $1 "*)
            echo "$release"
            return
            ;;
        esac
    done
    fail "none of the Debian releases $releases has $1 (DIVIDE_DEBIAN_RELEASES)"
}

# `chroot_for ARCH RELEASE`: the path of the chroot that builds for ARCH,
# made first where it is missing or stale.
chroot_for() {
    arch=$1 release=$2
    if [ "$arch" = "$native" ]; then
        set -- --architectures="$native"
    else
        set -- --architectures="$native,$arch" --include="crossbuild-essential-$arch"
    fi
    DIVIDE_DEBIAN=$scratch/debian DIVIDE_HOST=$arch
    export DIVIDE_DEBIAN DIVIDE_HOST
    debian_root "$release-$native-for-$arch.tar" "$release" "$native,$arch" "$control" \
        --variant=buildd --format=tar "$@" --customize-hook="$hook"
}

# `build ARCH`: the .deb of ARCH in WORK/ARCH/, by sbuild in its chroot.
build() {
    arch=$1
    folder=$work/$arch
    started=$(date +%s)
    rm -rf "$folder"
    mkdir "$folder"
    eval "release=\$release_$arch"
    tarball=$(chroot_for "$arch" "$release")
    echo "$release" >"$folder/release"
    if [ "$arch" = "$native" ]; then
        # DEB_BUILD_OPTIONS=nocheck from the caller builds without tests.
        case " ${DEB_BUILD_OPTIONS:-} " in
        *" nocheck "*) set -- --profiles=nocheck ;;
        *) set -- ;;
        esac
    else
        set -- --host="$arch" --profiles=cross,nocheck
        DEB_BUILD_OPTIONS=nocheck
        export DEB_BUILD_OPTIONS
    fi
    cd "$folder"
    # The chroot has every build-dependency: sbuild installs nothing
    # (dpkg-buildpackage still checks them), so nothing but the chroot is
    # fetched.
    # A session that could not even be set up (seen now and then on a
    # loaded machine: the chroot's unpacking cut off by a broken pipe, twice
    # in a row) has built nothing yet, and is tried again after a pause, with
    # what sbuild's own commands said (the log has only sbuild's words); a
    # build that fails is not.
    tries=3
    until sbuild --chroot-mode=unshare --chroot="$tarball" --dist=unstable --arch-any --no-arch-all \
        --no-source --build-dep-resolver=null --no-apt-update --no-apt-upgrade --no-apt-distupgrade \
        --no-run-lintian --no-run-piuparts --no-run-autopkgtest "$@" "$dsc" >sbuild.out 2>&1; do
        tries=$((tries - 1))
        if [ "$tries" -gt 0 ] && grep -qx 'Fail-Stage: create-session' "${source}_${version}_$arch.build"; then
            echo "$arch: sbuild could not set up its chroot session; trying again in 30 s. It said:"
            grep -v '^[|+]' sbuild.out | head -n 20
            sleep 30
            continue
        fi
        tail -n 40 "${source}_${version}_$arch.build" 2>/dev/null || tail -n 40 sbuild.out
        fail "sbuild for $arch failed; its log is $folder/${source}_${version}_$arch.build"
    done
    [ -f "${source}_${version}_$arch.deb" ] || fail "sbuild for $arch made no ${source}_${version}_$arch.deb"
    echo "$arch: built by sbuild in $(($(date +%s) - started)) s with its chroot"
}

# Each architecture's release, found before the builds start.
for arch in $architectures; do
    eval "release_$arch=\$(release_of \"\$arch\")"
done

# Side by side, each with its own log, WORK/ARCH.log.
for arch in $architectures; do
    start "$arch" "$work/$arch.log" build "$arch"
done
# shellcheck disable=SC2086 # one word each
finish $architectures

for arch in $architectures; do
    deb=${source}_${version}_$arch.deb
    cp "$work/$arch/$deb" "$dist/$deb"
    chmod 0644 "$dist/$deb"
    echo "$dist/$deb: Depends: $(dpkg-deb -f "$dist/$deb" Depends)"
done
