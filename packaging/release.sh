#!/bin/sh
# Makes every artifact of a release from this checkout's last commit, into
# dist/ (and nothing else there), then lists them with their sizes:
#
#   divide-VERSION.tar.gz                    the source
#   divide_VERSION_ARCH.deb                  Debian packages, every Linux architecture
#   divide-VERSION-RELEASE.ARCH.rpm          RPM packages, x86_64 and aarch64
#   divide-VERSION-RELEASE.src.rpm           the source RPM
#   divide_VERSION.orig.tar.gz, divide_VERSION-RELEASE.debian.tar.xz,
#   divide_VERSION-RELEASE.dsc               the Debian source package
#   divide-VERSION-ARCH-linux.tar.gz         static programs, x86_64, aarch64, armhf
#   divide-VERSION-windows-x86_64.zip        the Windows program
#   SHA256SUMS                               their checksums, for sha256sum -c
#
# Every byte comes from the commit: times are the commit's, owners root, and
# the builder's umask and folder leave no trace, so two runs give the same
# SHA256SUMS. The builds are made in build-dist-*/, side by side; the names
# and versions come from their facts.sh. It needs the tools of
# packaging/release-tools.txt and the cross compilers, and the network only
# for the target architectures' runtime packages, whose symbols files give
# the cross-built packages' Depends (packaging/target-symbols.sh).
# Usage: packaging/release.sh   (from the top of a clean checkout)
set -eu

fail() {
    echo "release.sh: $*" >&2
    exit 1
}

[ -f packaging/release.sh ] && [ -f CMakeLists.txt ] ||
    fail "run it from the top of the checkout, as packaging/release.sh"

# What it needs, each with the Debian package that has it.
missing=
need() {
    command -v "$1" >/dev/null 2>&1 || missing="$missing
  $1 (Debian: $2)"
}
while read -r tool package; do
    case $tool in '' | '#'*) continue ;; esac
    need "$tool" "$package"
done <packaging/release-tools.txt
[ -z "$missing" ] || fail "missing tools:$missing"
# Every architecture, and those of them cross-built (the table's qemu is
# "-" for this machine's own).
architectures= cross=
while read -r debian triplet _ qemu _; do
    architectures="$architectures $debian"
    [ "$qemu" = - ] || {
        cross="$cross $debian"
        need "$triplet-g++" "g++-$triplet"
    }
done <<EOF
$(cmake -P cmake/Architectures.cmake)
EOF
[ -z "$missing" ] || fail "missing tools:$missing"

[ -z "$(git status --porcelain)" ] ||
    fail "the checkout has uncommitted changes: a release is made from a commit"

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

dist=dist
rm -rf "$dist" build-dist-*
mkdir "$dist"
# shellcheck disable=SC2086 # one word each
sh packaging/target-symbols.sh build-dist-symbols $cross >build-dist-symbols.log 2>&1 || {
    cat build-dist-symbols.log >&2
    fail "could not fetch the target architectures' runtime packages"
}
mv build-dist-symbols.log build-dist-symbols/

# Side-by-side builds, each with its log in build-dist-NAME/release.log:
# `build NAME CMAKE_ARG...` configures, builds and installs (stripped, into
# stage/) build-dist-NAME. Each runs in a process group of its own, so that
# a failure stops those still running.
pids=
build() {
    name=$1
    shift
    mkdir "build-dist-$name"
    setsid sh -ec '
        tree=$1
        shift
        cmake -S . -B "$tree" -DBUILD_TESTING=OFF "$@"
        cmake --build "$tree"
        cmake --install "$tree" --strip --prefix "$PWD/$tree/stage"
    ' sh "build-dist-$name" "$@" >"build-dist-$name/release.log" 2>&1 &
    pids="$pids $!:$name"
}
trap 'for job in $pids; do kill -- "-${job%%:*}" 2>/dev/null || true; done' EXIT
# The settings that build for a Debian architecture: none for this machine's.
target() {
    [ "$1" = amd64 ] ||
        echo -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/debian-cross.cmake -DDIVIDE_DEBIAN_ARCH="$1" \
            -DDIVIDE_TARGET_SYMBOLS="$PWD/build-dist-symbols"
}

for arch in $architectures; do
    build "$arch" $(target "$arch")
done
# The portable programs: Debian architecture and the name users know it by.
portables="amd64:x86_64 arm64:aarch64 armhf:armhf"
for portable in $portables; do
    arch=${portable%%:*}
    build "static-$arch" -DDIVIDE_STATIC=ON $(target "$arch")
done
build windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake

while [ -n "$pids" ]; do
    set -- $pids
    job=$1
    shift
    pids=$*
    if ! wait "${job%%:*}"; then
        tail -n 40 "build-dist-${job#*:}/release.log" >&2
        fail "the build ${job#*:} failed; its log is build-dist-${job#*:}/release.log"
    fi
done

# The release's facts, as the build states them.
. build-dist-amd64/facts.sh
version=$DIVIDE_VERSION

# The source: the commit's tracked files under divide-VERSION/.
git -c tar.umask=022 archive --format=tar --prefix="divide-$version/" HEAD |
    gzip -9n >"$dist/divide-$version.tar.gz"
# The Debian source package, from that archive.
sh packaging/debian-source.sh "$dist" build-dist-amd64 >>build-dist-amd64/release.log 2>&1 ||
    fail "the Debian source package failed; see build-dist-amd64/release.log"

# The packages.
for arch in $architectures; do
    (cd "build-dist-$arch" && cpack -G DEB) >>"build-dist-$arch/release.log" 2>&1 ||
        fail "packaging for $arch failed; see build-dist-$arch/release.log"
    cp "build-dist-$arch/$(. "build-dist-$arch/facts.sh" && echo "$DIVIDE_DEB")" "$dist/"
done
# The RPMs, from the build recipe in the source archive, as a packager makes them.
sh packaging/rpm.sh "$dist" build-dist-amd64 build-dist-arm64

# An archive's folder: its files with the commit's time and plain modes.
settle() {
    chmod -R u=rwX,go=rX "$1"
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

for portable in $portables; do
    arch=${portable%%:*} name=divide-$version-${portable#*:}-linux
    folder=build-dist-static-$arch/$name
    stage=build-dist-static-$arch/stage
    mkdir "$folder"
    cp "$stage/bin/divide" "$stage/share/man/man1/divide.1" "$stage/share/doc/divide/LICENSE" \
        "$folder/"
    cp packaging/README.portable "$folder/README"
    sh packaging/notices.sh "build-dist-static-$arch" "$folder/THIRD-PARTY-NOTICES"
    settle "$folder"
    tar -C "$(dirname "$folder")" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
        -cf - "$name" | gzip -9n >"$dist/$name.tar.gz"
done

name=divide-$version-windows-x86_64
folder=build-dist-windows/$name
mkdir "$folder"
cp build-dist-windows/stage/bin/divide.exe "$folder/"
sed 's/$/\r/' LICENSE >"$folder/LICENSE.txt"
sed 's/$/\r/' packaging/README.portable >"$folder/README.txt"
sh packaging/notices.sh build-dist-windows "$folder/notices"
sed 's/$/\r/' "$folder/notices" >"$folder/THIRD-PARTY-NOTICES.txt"
rm "$folder/notices"
settle "$folder"
(cd build-dist-windows && TZ=UTC zip -q -X -9 "../$dist/$name.zip" \
    "$name/divide.exe" "$name/LICENSE.txt" "$name/README.txt" "$name/THIRD-PARTY-NOTICES.txt")

# Files to hand out: readable by all, whatever the umask.
chmod 0644 "$dist"/*
(cd "$dist" && sha256sum -- * >../build-dist-SHA256SUMS)
mv build-dist-SHA256SUMS "$dist/SHA256SUMS"
chmod 0644 "$dist/SHA256SUMS"

echo "release $version in $dist/:"
for file in "$dist"/*; do
    printf '%10d  %s\n' "$(wc -c <"$file")" "${file#"$dist"/}"
done
