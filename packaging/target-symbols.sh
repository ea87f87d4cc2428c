#!/bin/sh
# Fetches, for each Debian architecture named, the packages of the C and C++
# runtimes that a machine of it has (libc6, libstdc++6, libgcc-s1), and
# unpacks each into DIR/ARCH/PACKAGE with its control files in DEBIAN/, so
# that dpkg-shlibdeps -S reads the target's own symbols files: the cross
# toolchain's shlibs ask for the newest C library, not the one the program
# needs. Nothing is installed and the machine's apt state is not touched:
# apt works in DIR/apt, from the machine's configured sources. The package
# builds read DIR offline (-DDIVIDE_TARGET_SYMBOLS=DIR).
# Usage: packaging/target-symbols.sh DIR ARCH...
set -eu

fail() {
    echo "target-symbols.sh: $*" >&2
    exit 1
}

[ $# -ge 2 ] || fail "usage: target-symbols.sh DIR ARCH..."
dir=$1
shift
packages="libc6 libstdc++6 libgcc-s1"

mkdir -p "$dir/apt/lists/partial" "$dir/apt/archives/partial" "$dir/apt/parts"
dir=$(cd "$dir" && pwd)
state=$dir/apt

# Debian 12 does not carry riscv64; Debian 13 (trixie) is its first release,
# so a machine that installs the package runs that one or a later one. Its
# packages come from the same mirror as the machine's Debian 12.
extra=
architectures=
for arch; do
    architectures="$architectures${architectures:+,}$arch"
    case $arch in riscv64) extra="$extra $arch" ;; esac
done
: >"$state/sources.list"
if [ -n "$extra" ]; then
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Codename: bookworm' 'Component: main' | head -n 1)
    [ -n "$mirror" ] || fail "no Debian 12 mirror among apt's sources, to take trixie from"
    for arch in $extra; do
        echo "deb [arch=$arch signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" \
            >>"$state/sources.list"
    done
fi

apt_get() {
    apt-get -q -o Dir::State::Lists="$state/lists" -o Dir::State::Status=/var/lib/dpkg/status \
        -o Dir::Cache="$state" -o Dir::Cache::Archives="$state/archives" \
        -o Dir::Etc::SourceList="$state/sources.list" -o APT::Architectures="$architectures" \
        -o Debug::NoLocking=1 "$@"
}
apt_get update >"$state/update.log" 2>&1 || {
    cat "$state/update.log" >&2
    fail "apt-get update failed (no network, or no mirror?)"
}

# One download for all: apt reads every architecture's lists each time.
rm -rf "$dir/debs"
mkdir "$dir/debs"
wanted=
for arch; do
    for package in $packages; do
        wanted="$wanted $package:$arch"
    done
done
# shellcheck disable=SC2086 # one word each
(cd "$dir/debs" && apt_get download $wanted) >"$dir/download.log" 2>&1 || {
    cat "$dir/download.log" >&2
    fail "could not download all of$wanted: does the mirror carry each architecture?"
}
for arch; do
    rm -rf "${dir:?}/$arch"
    mkdir "$dir/$arch"
    for package in $packages; do
        deb=$(ls "$dir/debs/${package}_"*"_$arch.deb")
        dpkg-deb -x "$deb" "$dir/$arch/$package"
        dpkg-deb -e "$deb" "$dir/$arch/$package/DEBIAN"
        [ -f "$dir/$arch/$package/DEBIAN/symbols" ] || fail "$deb has no symbols file"
        dpkg-deb -W --showformat '${Architecture}: ${Package} ${Version}\n' "$deb"
    done
done
