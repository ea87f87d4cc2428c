#!/bin/sh
# Fails if a division instruction stands in any function of the program's own
# code: the quotient must come from counting, and an optimiser must not have
# turned the count into a division.
# Usage: no_division.sh OBJDUMP NM PROGRAM OBJECT...   (exit 77: skipped)
# OBJDUMP and NM are the target's, which can read its machine code.
objdump=$1
nm=$2
program=$3
shift 3

for tool in "$objdump" "$nm"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool not found: the disassembly check is skipped"
        exit 77
    fi
done

# The functions that the program's own object files define, by mangled name.
own=$("$nm" --defined-only "$@" | awk '$2 ~ /^[TtWw]$/ { print $3 }' | sort -u)

"$objdump" -d --no-show-raw-insn "$program" | awk -v own="$own" '
    BEGIN { n = split(own, names, "\n"); for (i = 1; i <= n; i++) wanted[names[i]] = 1 }
    /^[0-9a-f]+ <.*>:$/ {
        name = $2; gsub(/^<|>:$/, "", name)
        inside = (name in wanted)
        if (inside) seen++
        next
    }
    # x86-64: div, idiv (with any size suffix); AArch64: sdiv, udiv.
    inside && $2 ~ /^(i?div[bwlq]?|[su]div)$/ { print "division in " name ":" $0; found++ }
    END {
        if (seen == 0) { print "none of the program'"'"'s own functions found in the disassembly"; exit 1 }
        printf "%d functions checked\n", seen
        exit found > 0
    }'
