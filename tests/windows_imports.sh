#!/bin/sh
# Fails if a Windows program imports from a DLL that not every Windows has:
# only KERNEL32, the C runtime (msvcrt, or the UCRT) and ADVAPI32 (where the
# stack protector seeds its canary from the system's random numbers).
# Usage: windows_imports.sh OBJDUMP PROGRAM
set -eu
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"
objdump=$1
program=$2
dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: *//p') || exit 1
[ -n "$dlls" ] || fail "no imported DLL found in $program"
echo "$dlls"
if others=$(echo "$dlls" | grep -viE '^(kernel32|advapi32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'); then
    fail "needs DLLs beyond the system's: $others"
fi
