#!/bin/sh
# The build a user gets: configured from the source as the README says, in a
# scratch tree of its own, installed under a prefix and, where Debian's tools
# are there, packaged. Each later step checks one promise about it.
#
#   user_build.sh setup    SCRATCH SOURCE CMAKE CPACK PACKAGE(yes|no) [CMAKE_ARG...]
#   user_build.sh release  SCRATCH
#   user_build.sh install  SCRATCH PROGRAM_NAME DIALOGUE_TEST [EMULATOR...]
#   user_build.sh manual   SCRATCH
#   user_build.sh lintian  SCRATCH
#   user_build.sh package  SCRATCH DIALOGUE_TEST [EMULATOR...]
#   user_build.sh hardened SCRATCH
#   user_build.sh uninstall SCRATCH
# Exit 77: skipped, because the tool a step needs is missing.
set -eu
step=$1
scratch=$2
shift 2
build=$scratch/build
# A blank in the prefix, as a user's may have: the install and the
# uninstall recipe must keep each path whole.
prefix="$scratch/my prefix"
unpacked=$scratch/unpacked

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "skipped: $*" >&2
    exit 77
}

have() {
    command -v "$1" >/dev/null 2>&1
}

# The package, or a skip that says why none was made.
deb() {
    [ ! -f "$scratch/no-package" ] || skip "$(cat "$scratch/no-package")"
    set -- "$build"/divide_*.deb
    [ -f "$1" ] || fail "no package in $build"
    echo "$1"
}

case $step in
setup)
    source=$1 cmake=$2 cpack=$3 package=$4
    shift 4
    rm -rf "$scratch"
    mkdir -p "$scratch"
    # The project's own defaults: nothing from the caller's environment but
    # the PATH (and, for speed alone, the build's parallel level). Installed
    # first and packaged in the same folder after, as the README allows.
    env -i PATH="$PATH" CMAKE_EXPORT_COMPILE_COMMANDS=ON "$cmake" -S "$source" -B "$build" "$@"
    env -i PATH="$PATH" ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
        "$cmake" --build "$build"
    env -i PATH="$PATH" "$cmake" --install "$build" --prefix "$prefix"
    if [ "$package" = yes ]; then
        if have dpkg-deb && have dpkg-shlibdeps; then
            (cd "$build" && env -i PATH="$PATH" "$cpack" -G DEB)
            dpkg-deb -x "$(deb)" "$unpacked"
        else
            echo "no package: dpkg-deb or dpkg-shlibdeps not found (Debian: dpkg-dev)" >"$scratch/no-package"
        fi
    fi
    ;;

release)
    grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
        fail "the default build type is not Release: $(grep '^CMAKE_BUILD_TYPE:' "$build/CMakeCache.txt")"
    # Every compile of the program's own sources: optimised, no sanitizer,
    # no warning turned into an error.
    compiles=$(grep '"command":.*/src/[a-z_]*\.cpp' "$build/compile_commands.json") ||
        fail "no compile of the program's sources in compile_commands.json"
    echo "$compiles"
    if echo "$compiles" | grep -qv -- ' -O[23s] '; then fail "a compile is not optimised"; fi
    if echo "$compiles" | grep -q -- '-fsanitize'; then fail "a compile has a sanitizer"; fi
    if echo "$compiles" | grep -q -- '-Werror'; then fail "a compile turns warnings into errors"; fi
    ;;

install)
    name=$1
    shift
    # The files the build says it installs (README: Install).
    . "$build/facts.sh"
    expected=$(echo "$DIVIDE_INSTALLED" | LC_ALL=C sort)
    installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
    [ "$installed" = "$expected" ] ||
        fail "installed files differ from the promised ones; installed:
$installed
promised:
$expected"
    [ -x "$prefix/bin/$name" ] || fail "bin/$name is not executable"
    DIVIDE_PROGRAM=$prefix/bin/$name "$@" --gtest_brief=1
    ;;

manual)
    page=$prefix/share/man/man1/divide.1
    if left=$(grep -n '@[A-Za-z_][A-Za-z0-9_]*@' "$page"); then
        fail "the installed manual page holds unsubstituted variables:
$left"
    fi
    ;;

lintian)
    package=$(deb)
    sh "$(dirname "$0")/deb_package.sh" lintian "$package"
    ;;

package)
    package=$(deb)
    sh "$(dirname "$0")/deb_package.sh" depends "$package"
    DIVIDE_PROGRAM=$unpacked/usr/bin/divide "$@" --gtest_brief=1
    ;;

hardened)
    # The installed program, built with the project's own hardening flags.
    sh "$(dirname "$0")/hardening.sh" "$prefix/bin/divide" "$build"
    ;;

uninstall)
    # The README's uninstall, after the README's install and package steps
    # in this one build folder: exactly the installed files go.
    manifest=$build/install_manifest.txt
    listed=$(LC_ALL=C sort "$manifest")
    installed=$(find "$prefix" ! -type d | LC_ALL=C sort)
    [ "$listed" = "$installed" ] ||
        fail "the install manifest is not the installed files; listed:
$listed
installed:
$installed"
    xargs -d '\n' rm -v -- <"$manifest"
    left=$(find "$prefix" ! -type d)
    [ -z "$left" ] || fail "left after the uninstall: $left"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
