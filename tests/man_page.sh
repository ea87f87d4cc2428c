#!/bin/sh
# Fails if the manual page checker has anything to say about the page.
# Usage: man_page.sh groff|mandoc PAGE   (exit 77: that checker is missing)
checker=$1
page=$2
if ! command -v "$checker" >/dev/null 2>&1; then
    echo "$checker not found: the manual page check is skipped"
    exit 77
fi
case $checker in
groff) set -- groff -ww -man -z "$page" ;;
mandoc) set -- mandoc -Tlint "$page" ;;
*)
    echo "unknown checker $checker"
    exit 2
    ;;
esac
if ! complaints=$("$@" 2>&1) || [ -n "$complaints" ]; then
    echo "$complaints"
    exit 1
fi
