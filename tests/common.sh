# shellcheck shell=sh
# What the project's check scripts share, for POSIX sh; each sources it
# from its own folder (tests/, tests/release/, .ci/):
#   . "$(dirname "$0")/common.sh"
#
#   fail WORDS...   says "FAIL: WORDS" on standard error, and exits 1
#   skip WORDS...   says "skipped: WORDS" on standard error, and exits 77,
#                   the status the tests take as skipped (SKIP_RETURN_CODE)
#   have COMMAND    whether COMMAND is found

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
