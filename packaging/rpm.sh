#!/bin/sh
# Makes the release's RPM packages from the build recipe in the source
# archive DIST/divide-VERSION.tar.gz, as a packager would (rpmbuild -t): the
# source RPM and, for each BUILD named, the binary RPM of that build's
# architecture, into DIST. BUILD is a configured build tree of the release,
# whose facts.sh says its architecture, the version and the maintainer;
# rpmbuild's log goes to BUILD/rpmbuild.log.
#
# What the recipe leaves to the builder is set here: the packager, and the
# reproducible settings (times from SOURCE_DATE_EPOCH, no build host, no
# build-id links). rpm keeps the build's paths (the source RPM its expanded
# recipe, the program its debugging information before the strip), so every
# build runs in one fixed folder, as Fedora's builders do, one release at a
# time. A cross build gets its toolchain file, and the target's strip and
# objdump for rpm's own post-install steps. The binary RPMs are built side
# by side (packaging/jobs.sh), each to its end.
# Usage: packaging/rpm.sh DIST BUILD...   (SOURCE_DATE_EPOCH set)
set -eu
# shellcheck source=SCRIPTDIR/../tests/common.sh
. "$(dirname "$0")/../tests/common.sh"

[ $# -ge 2 ] || fail "usage: rpm.sh DIST BUILD..."
dist=$(cd "$1" && pwd)
shift
[ -n "${SOURCE_DATE_EPOCH:-}" ] || fail "SOURCE_DATE_EPOCH is not set"
here=$(dirname "$0")
sh "$here/tools.sh" need rpmbuild flock
# shellcheck source=packaging/jobs.sh
. "$here/jobs.sh"

root=/var/tmp/divide-rpmbuild
exec 9>"$root.lock"
flock 9
rm -rf "$root"
trap 'stop_jobs; rm -rf "$root"' EXIT
mkdir -p "$root/SOURCES"
# shellcheck source=/dev/null # written by configure
source=$root/SOURCES/divide-$(. "$1/facts.sh" && echo "$DIVIDE_VERSION").tar.gz
cp "$dist/${source##*/}" "$source"
chmod 0644 "$source" # its mode in the source RPM

# `rpmbuild_in FACTS NAME ARG...`: rpmbuild with the release's settings and
# the maintainer of FACTS, in $root/NAME, its log in $root/NAME.log. Fedora's
# layout of documents and licences (Debian's rpm names their folders with
# the version), and brp-compress under bash: Debian's runs it with sh, which
# its `read -d` needs not be, so the manual page would stay uncompressed.
# rpmbuild -t unpacks the recipe with the caller's umask: rpm's own scripts
# run with 022, and so does it.
rpmbuild_in() {
    facts=$1 name=$2
    shift 2
    (
        # shellcheck source=/dev/null # written by configure
        . "$facts"
        umask 022
        rpmbuild --nodeps \
            --define "_topdir $root/$name" \
            --define "packager $DIVIDE_MAINTAINER" \
            --define "_buildhost reproducible" \
            --define "use_source_date_epoch_as_buildtime 1" \
            --define "clamp_mtime_to_source_date_epoch 1" \
            --define "_build_id_links none" \
            --define "_docdir_fmt %%{NAME}" \
            --define "__brp_compress bash %{_rpmconfigdir}/brp-compress %{?_prefix}" \
            "$@" "$source"
    ) >"$root/$name.log" 2>&1
}

rpmbuild_in "$1/facts.sh" source -ts || {
    cat "$root/source.log" >&2
    fail "rpmbuild -ts failed"
}
cp "$root"/source/SRPMS/*.src.rpm "$dist/"

# `binary BUILD`: the binary RPM of BUILD's architecture, into DIST; its
# log is copied into BUILD either way.
binary() {
    build=$1
    # shellcheck source=/dev/null # written by configure
    . "$build/facts.sh"
    [ -n "$DIVIDE_RPM_ARCH" ] || fail "$build: its architecture has no RPM name"
    status=0
    if [ -z "$DIVIDE_CROSSCOMPILING" ]; then
        rpmbuild_in "$build/facts.sh" "$DIVIDE_RPM_ARCH" -tb || status=$?
    else
        rpmbuild_in "$build/facts.sh" "$DIVIDE_RPM_ARCH" -tb --without check \
            --target "$DIVIDE_RPM_ARCH-linux" \
            --define "divide_cmake_args -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/debian-cross.cmake -DDIVIDE_DEBIAN_ARCH=$DIVIDE_DEBIAN_ARCH" \
            --define "__strip $DIVIDE_TRIPLET-strip" \
            --define "__objdump $DIVIDE_TRIPLET-objdump" || status=$?
    fi
    cp "$root/$DIVIDE_RPM_ARCH.log" "$build/rpmbuild.log"
    [ $status -eq 0 ] || fail "rpmbuild for $DIVIDE_RPM_ARCH failed; see $build/rpmbuild.log"
    cp "$root/$DIVIDE_RPM_ARCH/RPMS/$DIVIDE_RPM_ARCH"/*.rpm "$dist/"
}

names=
for build; do
    [ -f "$build/facts.sh" ] || fail "$build is no configured build tree (no facts.sh)"
    name=rpm-$(basename "$build")
    start "$name" "$build/rpm.log" binary "$build"
    names="$names $name"
done
# shellcheck disable=SC2086 # one word each
finish $names
