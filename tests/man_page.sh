#!/bin/sh
# Fails if the manual page checker has anything to say about the page.
# Usage: man_page.sh groff|mandoc PAGE   (exit 77: that checker is missing)
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"
checker=$1
page=$2
have "$checker" || skip "$checker not found"
case $checker in
groff) set -- groff -ww -man -z "$page" ;;
mandoc) set -- mandoc -Tlint "$page" ;;
*) fail "unknown checker $checker" ;;
esac
if ! complaints=$("$@" 2>&1) || [ -n "$complaints" ]; then
    echo "$complaints"
    exit 1
fi
