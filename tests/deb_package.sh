#!/bin/sh
# Checks a Debian package as a user's machine will take it:
#   deb_package.sh depends PACKAGE
#       Depends names libc6 and libstdc++6, and only by the names a machine
#       of the package's architecture has them under: no cross toolchain's
#       package (libc6:armel, libgcc-s1-armel-cross). Each with a version:
#       libc6's is the newest GLIBC_ version the program references, no
#       newer (a cross toolchain's shlibs ask for its own C library's).
#   deb_package.sh lintian PACKAGE
#       lintian --pedantic --display-info has nothing to say. (exit 77: no lintian)
set -eu
step=$1 package=$2

fail() {
    echo "FAIL: $package: $*" >&2
    exit 1
}

case $step in
depends)
    depends=$(dpkg-deb -f "$package" Depends)
    echo "Depends: $depends"
    # The package names alone, without versions or alternatives' bars.
    names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/^ *//; s/ *$//')
    for library in libc6 libstdc++6; do
        echo "$names" | grep -qxF "$library" || fail "Depends does not name $library"
    done
    if echo "$names" | grep -E ':|-cross$'; then fail "Depends names a cross toolchain's package"; fi
    if echo "$depends" | tr ',' '\n' | grep -vE '^ *[a-z0-9.+-]+ [(]>= [0-9][^)]*[)]$'; then
        fail "Depends has a library without a version"
    fi
    program=$(mktemp)
    trap 'rm -f "$program"' EXIT
    dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/bin/divide >"$program"
    glibc=$(readelf -V "$program" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
    [ -n "$glibc" ] || fail "the program references no GLIBC_ version"
    echo "$depends" | tr ',' '\n' | grep -qxE " *libc6 [(]>= $glibc[)]" ||
        fail "Depends does not ask for libc6 (>= $glibc), the newest C library version the program references"
    ;;

lintian)
    if ! command -v lintian >/dev/null 2>&1; then
        echo "skipped: lintian not found" >&2
        exit 77
    fi
    # lintian warns on standard error when run as root, and exits 0 on
    # warnings; its findings go to standard output.
    found=$(lintian --pedantic --display-info "$package") || fail "lintian failed: $found"
    [ -z "$found" ] || fail "lintian:
$found"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
