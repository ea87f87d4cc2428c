# shellcheck shell=sh
# What the project's scripts share, for POSIX sh and bash alike: the check
# scripts of tests/ and the scripts of packaging/ and of .ci/. It is here, at
# the bottom of the layers (.ci/ runs packaging/, which runs the build and
# its tests), so that each of them may source it; each does so from its
# own folder:
#   . "$(dirname "$0")/../tests/common.sh"
#
#   fail WORDS...   says "NAME: WORDS" on standard error, NAME the running
#                   script's, and exits 1
#   fault WORDS...  says so too, and counts it in faults (0 to begin with),
#                   for a script that goes on to its other cases and ends
#                   with: [ "$faults" -eq 0 ] || fail "..."
#   skip WORDS...   says "skipped: WORDS" on standard error, and exits 77,
#                   the status the tests take as skipped (SKIP_RETURN_CODE)
#   have COMMAND    whether COMMAND is found

fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

faults=0
fault() {
    echo "${0##*/}: $*" >&2
    faults=$((faults + 1))
}

skip() {
    echo "skipped: $*" >&2
    exit 77
}

have() {
    command -v "$1" >/dev/null 2>&1
}
