#!/bin/sh
# Makes every file of packaging/release-files.txt from this checkout's last
# commit, into dist/ (and nothing else there), then lists them with their
# sizes. Each kind of file has one producer:
#
#   source         packaging/source-archive.sh: git archive of the commit,
#                  and the RPM build recipe that configure makes
#   debian-source  packaging/debian-source.sh, from the source archive
#   deb            packaging/debs.sh, with sbuild from the .dsc, as Debian's
#                  builders do (build-dist-debian/ARCH/ keeps the logs)
#   source-rpm, rpm  packaging/rpm.sh, from the RPM build recipe in the
#                  source archive, as a packager does
#   portable       a static build of its architecture, archived here
#   windows        the MinGW build, zipped here
#   checksums      sha256sum of all the others
#
# Every byte comes from the commit: times are the commit's, owners root, and
# the builder's umask, folder, time zone, locale and clock leave no trace,
# so two runs give the same SHA256SUMS. The builds are made in
# build-dist-*/, side by side (packaging/jobs.sh: each one runs to its end,
# and every failure is named with its log); the names and versions come from their facts.sh. It needs
# the tools of cmake/tools.txt for packages, and the cross compiler of
# each architecture that an RPM or a portable program is built for here.
# Usage: packaging/release.sh   (from the top of a clean checkout)
set -eu
# shellcheck source=SCRIPTDIR/../tests/common.sh
. "$(dirname "$0")/../tests/common.sh"

if [ ! -f packaging/release.sh ] || [ ! -f CMakeLists.txt ]; then
    fail "run it from the top of the checkout, as packaging/release.sh"
fi

# What it needs, each missing one named with the Debian package that has it.
sh packaging/tools.sh need packages
# This machine's architecture, and the table's.
native=$(cmake -P cmake/Architectures.cmake native debian)
architectures=$(cmake -P cmake/Architectures.cmake debian)

[ -z "$(git status --porcelain)" ] ||
    fail "the checkout has uncommitted changes: a release is made from a commit"

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

dist=dist
rm -rf "$dist" build-dist-*
mkdir "$dist"

# `configure NAME CMAKE_ARG...`: the build tree build-dist-NAME, configured
# without tests, its log in build-dist-NAME/release.log.
configure() {
    name=$1
    shift
    mkdir "build-dist-$name"
    cmake -S . -B "build-dist-$name" -DBUILD_TESTING=OFF "$@" >"build-dist-$name/release.log" 2>&1 || {
        tail -n 40 "build-dist-$name/release.log" >&2
        fail "configuring build-dist-$name failed; its log is build-dist-$name/release.log"
    }
}
# The settings that build for a Debian architecture: none for this machine's.
target() {
    [ "$1" = "$native" ] ||
        echo -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/debian-cross.cmake -DDIVIDE_DEBIAN_ARCH="$1"
}

# The release's facts, as the native build states them, and its files.
configure "$native"
facts=build-dist-$native/facts.sh
# shellcheck source=/dev/null # written by configure
. "./$facts"
version=$DIVIDE_VERSION
# `files [-a ARCH] [-f FIELD] KIND...`: the release list's rows or fields.
files() {
    sh packaging/release-files.sh "$facts" "$@"
}
# Every architecture named is the table's; each cross compiler that a
# build here needs (an RPM's or a portable program's) is installed.
for arch in $(files -f arch); do
    echo "$architectures" | grep -qxF "$arch" ||
        fail "packaging/release-files.txt names $arch, which is no row of cmake/architectures.txt"
done
compilers=
for arch in $(files -f arch rpm portable); do
    [ "$arch" = "$native" ] ||
        compilers="$compilers $(cmake -P cmake/Architectures.cmake "$arch" triplet)-g++"
done
# shellcheck disable=SC2086 # one word each
[ -z "$compilers" ] || sh packaging/tools.sh need $compilers

# The source: the commit's tracked files and the RPM build recipe.
sh packaging/source-archive.sh "$dist" "build-dist-$native"
# The Debian source package, from that archive.
sh packaging/debian-source.sh "$dist" "build-dist-$native" >>"build-dist-$native/release.log" 2>&1 ||
    fail "the Debian source package failed; see build-dist-$native/release.log"

# Side by side (packaging/jobs.sh), each job's output in its log; the
# scripts that keep folders of their own log into build-dist-logs/.
. packaging/jobs.sh
trap stop_jobs EXIT
mkdir build-dist-logs
started=
# `build NAME CMAKE_ARG...` configures, builds and installs (stripped, into
# stage/) build-dist-NAME; its compile commands stay for the hardening
# check of .ci/check-release.
build_tree() {
    tree=$1
    shift
    cmake -S . -B "$tree" -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@"
    cmake --build "$tree"
    cmake --install "$tree" --strip --prefix "$PWD/$tree/stage"
}
build() {
    name=$1
    shift
    mkdir "build-dist-$name"
    start "$name" "build-dist-$name/release.log" build_tree "build-dist-$name" "$@"
    started="$started $name"
}

# The Debian packages, every one from the .dsc just made.
debs=$(files -f arch deb)
if [ -n "$debs" ]; then
    # shellcheck disable=SC2086 # one word each
    start debs build-dist-logs/debs.log sh packaging/debs.sh "$dist" build-dist-debian $debs
    started="$started debs"
fi
# The RPMs, from the build recipe in the source archive; rpm.sh reads each
# architecture's facts from a configured tree.
rpms=
for arch in $(files -f arch rpm); do
    # shellcheck disable=SC2046 # target's settings, one word each
    [ "$arch" = "$native" ] || configure "$arch" $(target "$arch")
    rpms="$rpms build-dist-$arch"
done
if [ -n "$(files source-rpm)$rpms" ]; then
    # shellcheck disable=SC2086 # one word each
    start rpms build-dist-logs/rpms.log sh packaging/rpm.sh "$dist" ${rpms:-"build-dist-$native"}
    started="$started rpms"
fi
for arch in $(files -f arch portable); do
    # shellcheck disable=SC2046 # target's settings, one word each
    build "static-$arch" -DDIVIDE_STATIC=ON $(target "$arch")
done
[ "$(files windows | wc -l)" -le 1 ] || fail "packaging/release-files.txt lists more than one Windows zip"
[ -z "$(files windows)" ] || build windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake

# shellcheck disable=SC2086 # one word each
[ -z "$started" ] || finish $started

# An archive's folder: its files with the commit's time and plain modes.
settle() {
    chmod -R u=rwX,go=rX "$1"
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

files portable | while read -r file arch _; do
    name=${file%.tar.gz}
    folder=build-dist-static-$arch/$name
    stage=build-dist-static-$arch/stage
    mkdir "$folder"
    cp "$stage/bin/divide" "$stage/share/man/man1/divide.1" "$stage/share/doc/divide/LICENSE" \
        "$folder/"
    cp packaging/README.portable "$folder/README"
    sh packaging/notices.sh "build-dist-static-$arch" "$folder/THIRD-PARTY-NOTICES"
    settle "$folder"
    tar -C "$(dirname "$folder")" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
        -cf - "$name" | gzip -9n >"$dist/$file"
done

files windows | while read -r file _; do
    name=${file%.zip}
    folder=build-dist-windows/$name
    mkdir "$folder"
    cp build-dist-windows/stage/bin/divide.exe "$folder/"
    sed 's/$/\r/' LICENSE >"$folder/LICENSE.txt"
    sed 's/$/\r/' packaging/README.portable >"$folder/README.txt"
    sh packaging/notices.sh build-dist-windows "$folder/notices"
    sed 's/$/\r/' "$folder/notices" >"$folder/THIRD-PARTY-NOTICES.txt"
    rm "$folder/notices"
    settle "$folder"
    (cd build-dist-windows && TZ=UTC zip -q -X -9 "../$dist/$file" \
        "$name/divide.exe" "$name/LICENSE.txt" "$name/README.txt" "$name/THIRD-PARTY-NOTICES.txt")
done

# Files to hand out: readable by all, whatever the umask.
chmod 0644 "$dist"/*
files checksums | while read -r file _; do
    (cd "$dist" && sha256sum -- * >"../build-dist-$file")
    mv "build-dist-$file" "$dist/$file"
    chmod 0644 "$dist/$file"
done

# dist/ holds the list's files, no more and no fewer.
wanted=$(files -f name)
made=$(ls "$dist")
missing=$(echo "$wanted" | grep -vxF -e "$made" || true)
extra=$(echo "$made" | grep -vxF -e "$wanted" || true)
[ -z "$missing$extra" ] || fail "dist/ is not the files of packaging/release-files.txt:
  missing: $(echo "$missing" | tr '\n' ' ')
  not listed: $(echo "$extra" | tr '\n' ' ')"

echo "release $version in $dist/:"
for file in "$dist"/*; do
    printf '%10d  %s\n' "$(wc -c <"$file")" "${file#"$dist"/}"
done
