#!/bin/sh
# Fails unless the newest entry of the Debian changelog is this release: its
# version and its date (seconds since 1970) as the build states them.
# Usage: changelog.sh CHANGELOG VERSION EPOCH   (exit 77: dpkg-dev is missing)
changelog=$1 version=$2 epoch=$3
if ! command -v dpkg-parsechangelog >/dev/null 2>&1; then
    echo "skipped: dpkg-parsechangelog not found (Debian: dpkg-dev)"
    exit 77
fi
found_version=$(dpkg-parsechangelog -l "$changelog" -SVersion) || exit 1
found_epoch=$(dpkg-parsechangelog -l "$changelog" -STimestamp) || exit 1
status=0
if [ "$found_version" != "$version" ]; then
    echo "the changelog's version is $found_version, the build's $version"
    status=1
fi
if [ "$found_epoch" != "$epoch" ]; then
    echo "the changelog's date is $found_epoch, the build's $epoch"
    status=1
fi
exit $status
