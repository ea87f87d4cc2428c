#!/bin/sh
# Whether a built program has every hardening that its target can give it:
#
#   hardening.sh PROGRAM BUILD
#
# BUILD is the program's build folder, whose compile_commands.json holds the
# compiles of its sources. What the target can do is found here, apart from
# the build's own probe: hardening_probe.cpp, compiled as the program's
# sources are with every hardening flag added, shows whether the compiler
# emits a stack protector and fortified calls. hardening-check then judges
# the program: position-independent, relocations read-only and bound at
# start-up, and stack-protected where the target has a stack protector.
#
# Fortification is judged by the program's own compiles, each of which must
# turn the probe's copy into a checked call. The program alone cannot show
# it: where the compiler knows a call's bounds, the fortified call is the
# plain one, and m68k's g++ copies the 10-byte std::optional<std::int64_t>
# with a call to memcpy, which hardening-check counts as unprotected in a
# fortified build too.
#
# Every fault is reported, then the exit status is 1.
# Exit 77: skipped, because hardening-check or readelf is missing.
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
program=$1 build=$2
probe=$(cd "$(dirname "$0")" && pwd)/hardening_probe.cpp
work=$build/hardening-probe
faults=0

fault() {
    echo "FAIL: $*" >&2
    faults=$((faults + 1))
}

have hardening-check || skip "hardening-check not found (Debian: devscripts)"
have readelf || skip "readelf not found (Debian: binutils)"
[ -f "$program" ] || fail "no program $program"

# The compiles of the program's own sources, as shell words.
commands=$(grep '"command":.*/src/[a-z_]*\.cpp' "$build/compile_commands.json" |
    sed -e 's/^[[:space:]]*"command": "//' -e 's/",\{0,1\}$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g') ||
    fail "no compile of the program's sources in $build/compile_commands.json"
rm -rf "$work"
mkdir -p "$work"

# Compiles the probe into OBJECT as COMMAND compiles its source, with FLAG...
# after its own; its diagnostics go to OBJECT.log.
compile_probe() {
    output=$1 words=$2
    shift 2
    flags=$*
    eval "set -- $words"
    skip_next=
    for word; do
        shift
        if [ -n "$skip_next" ]; then
            skip_next=
            continue
        fi
        case $word in
        -o | -c) skip_next=yes ;;
        *) set -- "$@" "$word" ;;
        esac
    done
    # The flags stay words of their own: none holds a blank.
    # shellcheck disable=SC2086
    (cd "$build" && "$@" $flags -c "$probe" -o "$output") >"$output.log" 2>&1 ||
        fail "the probe does not compile: $* $flags -c $probe
$(cat "$output.log")"
}

# Whether OBJECT calls a function whose name matches the pattern.
calls() {
    readelf -sW "$1" | awk -v pattern="$2" '$7 == "UND" && $8 ~ pattern { found = 1 } END { exit !found }'
}

# What the target can do, with the program's compiler and its flags.
compile_probe "$work/target.o" "$(echo "$commands" | head -n 1)" \
    -O2 -fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2
if calls "$work/target.o" '^__stack_chk_fail'; then
    stack_protector=yes
    check_options=
else
    stack_protector=
    check_options=--nostackprotector
    echo "not asked for: a stack protector, which the target's compiler does not emit:"
    cat "$work/target.o.log"
fi
if calls "$work/target.o" '^__memcpy_chk$'; then
    fortify=yes
else
    fortify=
    echo "not asked for: fortified calls, which the target's C library does not have"
fi

# What each compile of the program gives the probe: no warning, and every
# protection that the target has.
number=0
while IFS= read -r compile; do
    number=$((number + 1))
    object=$work/program-$number.o
    compile_probe "$object" "$compile"
    if grep -i 'warning' "$object.log" >&2; then
        fault "a compile of the program draws a warning: $compile"
    fi
    if [ -n "$fortify" ] && ! calls "$object" '^__memcpy_chk$'; then
        fault "a compile of the program does not fortify: $compile"
    fi
    if [ -n "$stack_protector" ] && ! calls "$object" '^__stack_chk_fail'; then
        fault "a compile of the program has no stack protector: $compile"
    fi
done <<EOF
$commands
EOF
[ -z "$fortify" ] || [ "$faults" -gt 0 ] ||
    echo "fortified: each of the program's $number compiles makes the probe's copy a checked call"

# The program itself. Control-flow protection is not asked for: Debian 12's
# start files carry no CET marking, so no program of it can have it.
# shellcheck disable=SC2086
if ! hardening-check --nocfprotection --nofortify $check_options "$program"; then
    fault "hardening-check failed"
fi
[ "$faults" -eq 0 ] || exit 1
