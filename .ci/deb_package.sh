#!/bin/sh
# Checks a Debian package as a user's machine will take it:
#   deb_package.sh depends PACKAGE
#       Depends is exactly the libraries the program needs, by the names a
#       machine of its architecture has them under, each at the version
#       the program needs.
#   deb_package.sh lintian FILE...
#       lintian --pedantic --display-info on each .deb, .dsc or .changes has
#       nothing to say but the tags accepted below. (exit 77: no lintian)
set -eu
# shellcheck source=SCRIPTDIR/../tests/common.sh
. "$(dirname "$0")/../tests/common.sh"
step=$1 package=$2
shift

case $step in
depends)
    # What dpkg-shlibdeps gives the program from the target's own symbols
    # files: the C library at the newest GLIBC_ version it references (a
    # cross toolchain's shlibs would ask for its own, newer one), and the
    # C++ library at 4.4, on every architecture. The program is built
    # without exceptions and includes no <iostream>, so it needs no unwinder
    # (libgcc-s1), nor GCC 13's std::ios_base_library_init or GCC 14's
    # __cxa_call_terminate (riscv64 is built by GCC 14).
    depends=$(dpkg-deb -f "$package" Depends)
    echo "Depends: $depends"
    program=$(mktemp)
    trap 'rm -f "$program"' EXIT
    dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/bin/divide >"$program"
    glibc=$(readelf -V "$program" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
    [ -n "$glibc" ] || fail "$package: the program references no GLIBC_ version"
    expected="libc6 (>= $glibc), libstdc++6 (>= 4.4)"
    [ "$depends" = "$expected" ] || fail "$package: Depends is not $expected"
    ;;

lintian)
    have lintian || skip "lintian not found"
    # The tags that only a Debian upload or a home page can clear:
    #   initial-upload-closes-no-bugs: a first upload closes the package's
    #     ITP bug, which a Debian maintainer files and names in
    #     debian/changelog;
    #   debian-watch-file-is-missing: debian/watch needs a public download
    #     location for releases, which the project does not have yet;
    #   no-homepage-field: divide has no home page yet; Homepage: goes into
    #     debian/control when it has one.
    # lintian warns on standard error when run as root, and exits 0 on
    # warnings; its findings go to standard output.
    found=$(lintian --pedantic --display-info \
        --suppress-tags initial-upload-closes-no-bugs,debian-watch-file-is-missing,no-homepage-field \
        "$@") || fail "$package: lintian failed: $found"
    [ -z "$found" ] || fail "$package: lintian:
$found"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
