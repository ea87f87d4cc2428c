#!/bin/sh
# The build a user gets: configured from the source as the README says, in a
# scratch tree of its own, and installed under a prefix. Each later step
# checks one promise about it.
#
#   user_build.sh setup    SCRATCH SOURCE CMAKE [CMAKE_ARG...]
#   user_build.sh release  SCRATCH
#   user_build.sh install  SCRATCH PROGRAM_NAME DIALOGUE_TEST [EMULATOR...]
#   user_build.sh manual   SCRATCH
#   user_build.sh hardened SCRATCH
#   user_build.sh uninstall SCRATCH SOURCE
# Exit 77: skipped, because the tool a step needs is missing.
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
step=$1
scratch=$2
shift 2
build=$scratch/build
# A blank in the prefix, as a user's may have: the install and the
# uninstall recipe must keep each path whole.
prefix="$scratch/my prefix"

case $step in
setup)
    source=$1 cmake=$2
    shift 2
    rm -rf "$scratch"
    mkdir -p "$scratch"
    # The project's own defaults: nothing from the caller's environment but
    # the PATH (and, for speed alone, the build's parallel level). Only the
    # program is built: the checks after this run the calling build's tests
    # on what is installed, so the scratch tree's own would be built for
    # nothing.
    env -i PATH="$PATH" CMAKE_EXPORT_COMPILE_COMMANDS=ON "$cmake" -S "$source" -B "$build" "$@"
    env -i PATH="$PATH" ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
        "$cmake" --build "$build" --target divide
    # Into a prefix that has some of its folders already, as /usr/local
    # has share/man on Debian, and twice, as a user may install again: the
    # uninstall must leave exactly these folders.
    mkdir -p "$prefix/share/man"
    find "$prefix" | LC_ALL=C sort >"$scratch/before-install"
    env -i PATH="$PATH" "$cmake" --install "$build" --prefix "$prefix"
    env -i PATH="$PATH" "$cmake" --install "$build" --prefix "$prefix" >/dev/null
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
    # The files the build says it installs (README: Install). The build
    # writes facts.sh, so shellcheck has no copy of it to read.
    # shellcheck source=/dev/null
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

hardened)
    # The installed program, built with the project's own hardening flags.
    sh "$(dirname "$0")/hardening.sh" "$prefix/bin/divide" "$build"
    ;;

uninstall)
    # The README's uninstall, after the README's install: exactly the
    # installed files go, and the folders the install made.
    source=$1
    manifest=$build/install_manifest.txt
    listed=$(LC_ALL=C sort "$manifest")
    installed=$(find "$prefix" ! -type d | LC_ALL=C sort)
    [ "$listed" = "$installed" ] ||
        fail "the install manifest is not the installed files; listed:
$listed
installed:
$installed"
    # And the folder list is exactly the folders the install made: those
    # under the prefix now that were not there before it.
    folder_list=$build/install_folders.txt
    listed=$(LC_ALL=C sort "$folder_list")
    made=$(find "$prefix" -type d | LC_ALL=C sort | LC_ALL=C comm -23 - "$scratch/before-install")
    [ "$listed" = "$made" ] ||
        fail "the folder list is not the folders the install made; listed:
$listed
made:
$made"
    recipe=$(awk '/^To uninstall/ { on = 1 } on && /^    / { print substr($0, 5); found = 1; next }
        found { exit }' "$source/README.md")
    [ -n "$recipe" ] || fail "README.md has no uninstall recipe after \"To uninstall\""
    printf '%s\n' "$recipe"
    # As the README has it, in the folder that holds build/, and sudo a
    # plain call.
    mkdir -p "$scratch/stub"
    printf '#!/bin/sh\nexec "$@"\n' >"$scratch/stub/sudo"
    chmod +x "$scratch/stub/sudo"
    (cd "$scratch" && PATH=$scratch/stub:$PATH && eval "$recipe") || fail "the README's uninstall failed"
    left=$(find "$prefix" ! -type d)
    [ -z "$left" ] || fail "left after the uninstall: $left"
    folders=$(find "$prefix" | LC_ALL=C sort)
    [ "$folders" = "$(cat "$scratch/before-install")" ] ||
        fail "the folders after the uninstall are not those before the install; after:
$folders
before:
$(cat "$scratch/before-install")"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
