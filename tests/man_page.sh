#!/bin/sh
# Fails if groff has anything to say about the manual page (exit 77: skipped).
if ! command -v groff >/dev/null 2>&1; then
    echo "groff not found: the manual page check is skipped"
    exit 77
fi
complaints=$(groff -ww -man -z "$1" 2>&1) || { echo "$complaints"; exit 1; }
[ -z "$complaints" ] || { echo "$complaints"; exit 1; }
