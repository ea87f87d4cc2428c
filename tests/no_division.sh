#!/bin/sh
# Fails if a division stands in any function of the program's own code, as
# an instruction or as a call to the compiler's division helpers: the
# quotient must come from counting, and an optimiser must not have turned the
# count into a division.
# Usage: no_division.sh OBJDUMP NM INSTRUCTIONS PROGRAM OBJECT...
#   INSTRUCTIONS: the target's division instructions as objdump names them,
#   an extended regular expression.   (exit 77: skipped)
# OBJDUMP and NM are the target's, which can read its machine code.
set -eu
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"
objdump=$1
nm=$2
instructions=$3
program=$4
shift 4

for tool in "$objdump" "$nm"; do
    have "$tool" || skip "$tool not found"
done

# The functions that the program's own object files define, by mangled name.
# 64-bit big-endian PowerPC's (ELFv1) function symbols are data, descriptors
# of the code that objdump then names .<function>.
own=$("$nm" --defined-only "$@" | awk '$2 ~ /^[TtWwDd]$/ { print $3 }' | sort -u)

# Where the target has no division instruction, or none of the width, a `/`
# becomes a call to a helper: libgcc's for every width (__divsi3,
# __udivmoddi4, __modti3 and kin, __divdf3 for floating point), ARM's
# run-time ABI (__aeabi_idiv, __aeabi_uldivmod and kin), Alpha's (__divq,
# __reml and kin), SuperH's (__sdivsi3_i4i and kin) and PA-RISC's millicode
# ($$divI, $$remU, $$divU_3 and kin). A call shows by the helper's name in
# the program (64-bit PowerPC's through a stub, <n>.plt_call.<helper>); one
# through a register, where the helper's address is loaded first, shows as
# a relocation against it in the object file.
helpers='__(u?(div|mod)[qhsdt]i3|u?divmod[qhsdt]i4|div[sdtx]f3|aeabi_u?idiv(mod)?|aeabi_u?ldivmod|aeabi_[fd]div|(div|rem)[lq]u?|[su]divsi3(_[a-z0-9]+)?)|[$][$](div|rem)o?[IU](_[0-9]+)?'

# The program's disassembly, then the object files' with their relocations.
"$objdump" -dr --no-show-raw-insn "$program" "$@" | awk -v own="$own" \
    -v instruction="^($instructions)$" \
    -v call="<([0-9a-f]+[.]plt_call[.])?($helpers)(@[^>]*)?>" -v symbol="^($helpers)$" '
    BEGIN { n = split(own, names, "\n"); for (i = 1; i <= n; i++) wanted[names[i]] = 1 }
    /^[0-9a-f]+ <.*>:$/ {
        name = $2; gsub(/^<|>:$/, "", name)
        if (!(name in wanted)) sub(/^[.]/, "", name)
        inside = (name in wanted)
        if (inside && !(name in checked)) { checked[name] = 1; seen++ }
        next
    }
    # A relocation line: tabs, address, the relocation type, its symbol.
    inside && /^\t+[0-9a-f]+:[ \t]+R_/ {
        target = $NF; sub(/[-+]0x[0-9a-f]+$/, "", target); sub(/@.*/, "", target)
        if (target ~ symbol) { print "division in " name ":" $0; found++ }
        next
    }
    # An instruction line: address, tab, mnemonic, operands (llvm-objdump
    # puts blanks before the tab).
    inside && /^ *[0-9a-f]+: *\t/ {
        split($0, parts, "\t")
        mnemonic = parts[2]; sub(/[ \t].*/, "", mnemonic)
        if (mnemonic ~ instruction || $0 ~ call) { print "division in " name ":" $0; found++ }
    }
    END {
        if (seen == 0) { print "none of the program'"'"'s own functions found in the disassembly"; exit 1 }
        printf "%d functions checked\n", seen
        exit found > 0
    }'
