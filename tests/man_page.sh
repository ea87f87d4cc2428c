#!/bin/sh
# Fails if groff has anything to say about the manual page (exit 77: skipped).
if ! command -v groff >/dev/null 2>&1; then
    echo "groff not found: the manual page check is skipped"
    exit 77
fi
if ! complaints=$(groff -ww -man -z "$1" 2>&1) || [ -n "$complaints" ]; then
    echo "$complaints"
    exit 1
fi
