#!/bin/sh
# The Windows build's emulator: runs a Windows program under wine, and once
# more if that run fails or has not ended within DIVIDE_WINE_LIMIT seconds
# (140 by default, so that two runs fit in a test's five minutes).
#
# Wine on a loaded machine now and then fails a run for reasons of its own:
# a test program that never exits after its last line, a start that fails
# with an internal error, a program that prints nothing and fails at once.
# This is the one place that tries again. The retry says so, after the
# failed run's output, so that a fault that comes and goes stays visible in
# the test's output; a fault of the program's own fails both runs.
#
# Usage: wine-retry.sh PROGRAM [ARGUMENT...]
set -eu
# shellcheck source=SCRIPTDIR/../../tests/common.sh
. "$(dirname "$0")/../../tests/common.sh"
limit=${DIVIDE_WINE_LIMIT:-140}
have wine || fail "wine not found (Debian: $(cmake -P "$(dirname "$0")/../Tools.cmake" wine))"

# Wine's own diagnostics would mix with what the programs write.
run() {
    WINEDEBUG=-all timeout -k 10 "$limit" wine "$@"
}

# The first run's standard output waits in a file: a failed run's output is
# no answer, and a reader of it (GoogleTest's listing of the tests, when the
# tests are discovered) must see only the run that counts. It goes to
# standard error instead, with the line that says what comes next.
first=$(mktemp)
trap 'rm -f "$first"' EXIT
if run "$@" >"$first"; then
    cat "$first"
    exit 0
else
    status=$?
fi
if [ "$status" -eq 124 ]; then
    why="had not ended after $limit s"
else
    why="failed with exit status $status"
fi
{
    cat "$first"
    echo "wine-retry: $1 $why; running it once more"
} >&2
status=0
run "$@" || status=$?
[ "$status" -eq 0 ] || echo "wine-retry: $1 failed again, with exit status $status" >&2
exit "$status"
