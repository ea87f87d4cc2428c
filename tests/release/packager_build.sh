#!/bin/sh
# A distribution's build of the program, in a scratch tree of its own, where
# the packager's flags must hold:
#
#   packager_build.sh hardening-off SCRATCH SOURCE CMAKE CXX
#       with DIVIDE_HARDENING off, the packager's CXXFLAGS and LDFLAGS alone
#       decide: here no stack protector, lazy binding and an executable
#       stack, each of which the project's hardening check (hardening.sh)
#       finds, with the lack of fortification.
#   packager_build.sh fortify-kept  SCRATCH SOURCE CMAKE CXX
#       a compiler that itself defines _FORTIFY_SOURCE (as Ubuntu's does, at
#       level 3) keeps its level: the project adds no definition, the build
#       draws no warning, and the hardening check finds it fortified;
#       configure says whose level it kept, the compiler's or CXXFLAGS'.
#       The same CXXFLAGS and LDFLAGS as above lose to the project's
#       hardening, which comes after them: the check passes the program.
# Exit 77: skipped, where the hardening check skips (fortify-kept).
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
step=$1 scratch=$2 source=$3 cmake=$4 cxx=$5
build=$scratch/build

# Configures the program alone, with nothing from the caller's environment
# but the PATH and what is given here, into $build; its output in
# $build.configure.
configure() {
    env -i PATH="$PATH" CMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" \
        "$cmake" -S "$source" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER="$compiler" \
        $options >"$build.configure"
}

# Configures and builds the program alone; prints the build's output.
build() {
    configure "$@"
    env -i PATH="$PATH" "$cmake" --build "$build" --target divide 2>&1
}

# `says TEXT`: the last configure's hardening line holds TEXT.
says() {
    grep -F -- "$1" "$build.configure" | grep -q '^-- Hardening: ' ||
        fail "configure does not say \"$1\": $(grep -e '-- Hardening' "$build.configure")"
}

rm -rf "$scratch"
mkdir -p "$scratch"
compiler=$cxx
case $step in
hardening-off)
    options=-DDIVIDE_HARDENING=OFF
    build CXXFLAGS=-fno-stack-protector LDFLAGS=-Wl,-z,lazy,-z,execstack
    report=$(hardening-check "$build/divide") || true
    echo "$report"
    for property in 'Stack protected' 'Immediate binding'; do
        echo "$report" | grep -q "^ $property: no" || fail "$property: the project's flag won"
    done
    # The project's hardening check finds each thing this build lacks.
    verdict=$(sh "$(dirname "$0")/hardening.sh" "$build/divide" "$build" 2>&1) &&
        fail "the hardening check passes a build without hardening: $verdict"
    echo "$verdict"
    for fault in 'has no stack protector' 'does not fortify' 'Immediate binding: no' 'stack is executable'; do
        echo "$verdict" | grep -q "$fault" || fail "the hardening check does not say: $fault"
    done
    ;;

fortify-kept)
    compiler=$scratch/c++
    printf '#!/bin/sh\nexec "%s" -D_FORTIFY_SOURCE=3 "$@"\n' "$cxx" >"$compiler"
    chmod +x "$compiler"
    options=
    output=$(build CXXFLAGS=-fno-stack-protector LDFLAGS=-Wl,-z,lazy,-z,execstack)
    echo "$output"
    # A compiler's diagnostic, not a path that happens to hold the word.
    if echo "$output" | grep -E ': warning: |^CMake Warning'; then fail "the build drew a warning"; fi
    if grep '_FORTIFY_SOURCE' "$build/compile_commands.json"; then
        fail "the project defines _FORTIFY_SOURCE over the compiler's own level"
    fi
    says "_FORTIFY_SOURCE=3 (kept, the compiler's own)"
    status=0
    sh "$(dirname "$0")/hardening.sh" "$build/divide" "$build" || status=$?
    # A level from CXXFLAGS is kept too, and configure says so.
    compiler=$cxx build=$scratch/flags
    configure CXXFLAGS=-D_FORTIFY_SOURCE=1
    says "_FORTIFY_SOURCE=1 (kept, from CXXFLAGS)"
    [ "$status" -ne 77 ] || exit 77
    [ "$status" -eq 0 ] || fail "the hardening check fails the build with the compiler's own level"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
