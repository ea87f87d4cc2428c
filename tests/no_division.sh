#!/bin/sh
# Fails if a division stands in any function of the program's own code, as
# an instruction or as a call to the compiler's division helpers: the
# quotient must come from counting, and an optimiser must not have turned the
# count into a division.
# Usage: no_division.sh OBJDUMP NM INSTRUCTIONS PROGRAM OBJECT...
#   INSTRUCTIONS: the target's division instructions as objdump names them,
#   an extended regular expression.   (exit 77: skipped)
# OBJDUMP and NM are the target's, which can read its machine code.
objdump=$1
nm=$2
instructions=$3
program=$4
shift 4

for tool in "$objdump" "$nm"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool not found: the disassembly check is skipped"
        exit 77
    fi
done

# The functions that the program's own object files define, by mangled name.
own=$("$nm" --defined-only "$@" | awk '$2 ~ /^[TtWw]$/ { print $3 }' | sort -u)

# Where the target has no division instruction, or none for 64 bits, a `/`
# becomes a call to one of these (libgcc's, and ARM's run-time ABI).
helpers='__(u?div[sd]i3|u?moddi3|u?divmoddi4|aeabi_u?idiv(mod)?|aeabi_u?ldivmod)'

"$objdump" -d --no-show-raw-insn "$program" | awk -v own="$own" \
    -v instruction="^($instructions)$" -v helper="<$helpers(@plt)?>" '
    BEGIN { n = split(own, names, "\n"); for (i = 1; i <= n; i++) wanted[names[i]] = 1 }
    /^[0-9a-f]+ <.*>:$/ {
        name = $2; gsub(/^<|>:$/, "", name)
        inside = (name in wanted)
        if (inside) seen++
        next
    }
    # An instruction line: address, tab, mnemonic, operands.
    inside && /^ *[0-9a-f]+:\t/ {
        split($0, parts, "\t")
        mnemonic = parts[2]; sub(/[ \t].*/, "", mnemonic)
        if (mnemonic ~ instruction || $0 ~ helper) { print "division in " name ":" $0; found++ }
    }
    END {
        if (seen == 0) { print "none of the program'"'"'s own functions found in the disassembly"; exit 1 }
        printf "%d functions checked\n", seen
        exit found > 0
    }'
