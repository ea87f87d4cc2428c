#!/bin/sh
# Checks the manual page as configured:
#   man_page.sh groff|mandoc PAGE
#       the checker has nothing to say about it (exit 77: it is missing);
#   man_page.sh dated PAGE EPOCH
#       its date (.TH) is the release's, the day of EPOCH (seconds since
#       1970) in UTC, whatever the build's clock says.
set -eu
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"
checker=$1
page=$2
case $checker in
groff) set -- groff -ww -man -z "$page" ;;
mandoc) set -- mandoc -Tlint "$page" ;;
dated)
    expected=$(date -u -d "@$3" +%Y-%m-%d) || exit 1
    found=$(awk '$1 == ".TH" { print $4; exit }' "$page")
    [ "$found" = "$expected" ] || fail "$page is dated '$found', the release $expected"
    exit 0
    ;;
*) fail "unknown checker $checker" ;;
esac
have "$checker" || skip "$checker not found"
if ! complaints=$("$@" 2>&1) || [ -n "$complaints" ]; then
    echo "$complaints"
    exit 1
fi
