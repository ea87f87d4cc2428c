#!/bin/sh
# The Windows build's emulator, cmake/toolchains/wine-retry.sh, with a
# stand-in for wine: a run that fails, or hangs, is run once more and says
# so; a fault that fails every run fails; only the run that counts is on
# standard output.
# Usage: wine_retry.sh WRAPPER
set -eu
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"
wrapper=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The stand-in: the first run behaves as $mode says, every later one as
# "pass" but for "fault", which fails each time.
cat >"$tmp/wine" <<'EOF'
#!/bin/sh
runs=$(($(cat "$STAND_IN/runs") + 1))
echo "$runs" >"$STAND_IN/runs"
mode=$STAND_IN_MODE
[ "$runs" -eq 1 ] || [ "$mode" = fault ] || mode=pass
case $mode in
pass) echo "passed: $*" ;;
fault) echo "failed: $*" && exit 1 ;;
silent) exit 3 ;;
hang) echo "last line" && exec sleep 30 ;;
esac
EOF
chmod +x "$tmp/wine"

# check MODE STATUS RUNS LINE: a run of the wrapper ends with STATUS after
# RUNS runs of wine, with the one run that counts on standard output and
# LINE on standard error, which is empty where LINE is.
check() {
    echo 0 >"$tmp/runs"
    status=0
    STAND_IN=$tmp STAND_IN_MODE=$1 DIVIDE_WINE_LIMIT=2 PATH="$tmp:$PATH" \
        sh "$wrapper" test.exe --gtest_list_tests >"$tmp/out" 2>"$tmp/err" || status=$?
    runs=$(cat "$tmp/runs")
    [ "$status" -eq 0 ] && last=passed || last=failed
    printf '%s: test.exe --gtest_list_tests\n' "$last" >"$tmp/want-out"
    if [ -n "$4" ]; then said=$(grep -cxF "$4" "$tmp/err" || true); else said=$([ -s "$tmp/err" ] || echo 1); fi
    if [ "$status" -ne "$2" ] || [ "$runs" -ne "$3" ] || [ "$said" != 1 ] ||
        ! cmp -s "$tmp/out" "$tmp/want-out"; then
        fault "$1: exit status $status (not $2), $runs runs (not $3); standard output:"
        cat "$tmp/out"
        echo "standard error (with \"$4\" once):"
        cat "$tmp/err"
    else
        echo "ok: $1"
    fi
}

check silent 0 2 "wine-retry: test.exe failed with exit status 3; running it once more"
check hang 0 2 "wine-retry: test.exe had not ended after 2 s; running it once more"
check fault 1 2 "wine-retry: test.exe failed again, with exit status 1"
check pass 0 1 ""
[ "$faults" -eq 0 ] || fail "$faults of the cases above failed"
