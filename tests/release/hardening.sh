#!/bin/sh
# Whether a built program has every hardening that its target can give it:
#
#   hardening.sh PROGRAM BUILD
#
# BUILD is the program's build folder: facts.sh names the flag of each
# protection (cmake/Hardening.cmake), compile_commands.json the compiles of
# the program's sources. Each part is judged once, by one check:
# - hardening_probe.cpp, compiled as each source of the program is, must
#   get what the target gives it with every protection's flag (and level 3
#   of fortification), with no warning: a stack protector, stack-clash
#   probes in its large frame (the program's frames are too small for any),
#   fortified calls, at level 3 where the C library has it, and the C++
#   library's assertions. The program cannot show its fortification: where
#   a call's bounds are known the fortified call is the plain one, and
#   m68k's g++ copies a std::optional with a memcpy, which hardening-check
#   counts as unprotected.
# - objdump: where the target has control-flow protection, each function of
#   the program's own that another object may call starts with the landing
#   pad that the flag gives the probe (endbr64 or endbr32; paciasp or bti).
#   The linker marks no program of Debian 12 or 13 for IBT and shadow
#   stacks (or BTI and PAC): the C library's start files lack the marks,
#   which are what hardening-check looks for.
# - readelf: the stack is not executable; a static program, which has no
#   loader for hardening-check to judge, is judged by its ELF headers.
# - hardening-check: position-independent, relocations read-only and bound
#   at start-up.
# blhc judges no program here: it reads a build log only from its first
# "dpkg-buildpackage: " line on, and asks for dpkg-buildflags' flags (-g
# and -Wformat too); .ci/debian-package runs it on the Debian build's log.
#
# Every fault is reported, then the exit status is 1.
# Exit 77: skipped, because hardening-check, readelf or objdump is missing.
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
program=$1 build=$(cd "$2" && pwd)
probe=$(cd "$(dirname "$0")" && pwd)/hardening_probe.cpp
work=$build/hardening-probe

# `need TOOL`: skips, naming TOOL's package from cmake/tools.txt, unless
# TOOL is here.
need() {
    have "$1" || skip "$1 not found (Debian: $(cmake -P "$(dirname "$0")/../../cmake/Tools.cmake" "${1##*/}"))"
}
need hardening-check
need readelf
[ -f "$program" ] || fail "no program $program"
[ -f "$build/facts.sh" ] || fail "$build is no configured build tree (no facts.sh)"
# shellcheck source=/dev/null # written by configure
. "$build/facts.sh"
objdump=${DIVIDE_OBJDUMP:-objdump}
need "$objdump"
for flag in "$DIVIDE_HARDENING_STACK_PROTECTOR" "$DIVIDE_HARDENING_STACK_CLASH" "$DIVIDE_HARDENING_ASSERTIONS"; do
    [ -n "$flag" ] || fail "$build/facts.sh names no flag for a stack protector, stack-clash probes or assertions"
done
# The stack-clash flag turned off again, to see what it changes.
no_clash=-fno-${DIVIDE_HARDENING_STACK_CLASH#-f}

# The compiles of the program's own sources, as shell words.
commands=$(grep '"command":.*/src/[a-z_]*\.cpp' "$build/compile_commands.json" |
    sed -e 's/^[[:space:]]*"command": "//' -e 's/",\{0,1\}$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g') ||
    fail "no compile of the program's sources in $build/compile_commands.json"
first=$(echo "$commands" | head -n 1)
rm -rf "$work"
mkdir -p "$work"

# Compiles the probe into OBJECT as COMMAND compiles its source, with FLAG...
# after its own; its diagnostics go to OBJECT.log. Leaves the command's own
# object in $compiled.
compile_probe() {
    try_probe "$@" || fail "the probe does not compile: $* -c $probe
$(cat "$1.log")"
}
try_probe() {
    output=$1 words=$2
    shift 2
    flags=$*
    eval "set -- $words"
    skip_next=
    compiled=
    for word; do
        shift
        if [ -n "$skip_next" ]; then
            [ "$skip_next" = -c ] || compiled=$word
            skip_next=
            continue
        fi
        case $word in
        -o | -c) skip_next=$word ;;
        *) set -- "$@" "$word" ;;
        esac
    done
    # The flags stay words of their own: none holds a blank.
    # shellcheck disable=SC2086
    (cd "$build" && "$@" $flags -c "$probe" -o "$output") >"$output.log" 2>&1
}

# Whether OBJECT calls a function whose name matches the pattern.
calls() {
    readelf -sW "$1" | awk -v pattern="$2" '$7 == "UND" && $8 ~ pattern { found = 1 } END { exit !found }'
}

# Whether OBJECT, the probe as COMMAND compiled it with FLAG... after its
# own, has stack-clash probes: its code differs from the same compile with
# them turned off.
probes_stack() {
    object=$1
    shift
    compile_probe "$object.unprobed.o" "$@" "$no_clash"
    [ "$(code "$object")" != "$(code "$object.unprobed.o")" ]
}
code() {
    "$objdump" -d --no-show-raw-insn "$1" | grep -v 'file format'
}

# "NAME INSTRUCTION": the first instruction of each function of a program
# or an object, as GNU's objdump and LLVM's (clang's builds) print them.
entries() {
    "$objdump" -d --no-show-raw-insn "$1" | awk '
        /^[0-9a-f]+ <.*>:$/ { name = substr($2, 2, length($2) - 3); next }
        name != "" && /^ *[0-9a-f]+:[ \t]/ { sub(/^ *[0-9a-f]+:[ \t]*/, ""); print name, $0; name = "" }'
}

# The functions that OBJECT defines for other objects to call, but i386's
# thunks that load the program counter, which GCC adds and only calls.
exported() {
    readelf -sW "$1" | awk '$4 == "FUNC" && ($5 == "GLOBAL" || $5 == "WEAK") && $7 != "UND" &&
        $8 !~ /^__x86\.get_pc_thunk\./ { print $8 }'
}

# What the target can do, with the program's compiler and its flags: each
# protection that the probe gets with every flag, and level 3.
all_flags="-O2 $DIVIDE_HARDENING_STACK_PROTECTOR $DIVIDE_HARDENING_STACK_CLASH $DIVIDE_HARDENING_ASSERTIONS"
all_flags="$all_flags -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3"
# shellcheck disable=SC2086 # the flags are words of their own
compile_probe "$work/target.o" "$first" $all_flags
# `offers PATTERN WHAT`: whether that probe calls a function of PATTERN.
offers() {
    calls "$work/target.o" "$1" || { echo "not asked for: $2, which the target does not have" && false; }
}
# The C++ library's checks of its preconditions (libstdc++'s; an older one
# aborts in place).
asserted='^(_ZSt21__glibcxx_assert_fail|abort$)'
stack_protector='' clash='' fortify='' fortify3='' assertions=''
offers '^__stack_chk_fail' "a stack protector" && stack_protector=yes
offers '^__memcpy_chk$' "fortified calls" && fortify=yes
offers '^__memmove_chk$' "fortification of level 3" && fortify3=yes
offers "$asserted" "the C++ library's assertions" && assertions=yes
# shellcheck disable=SC2086
if probes_stack "$work/target.o" "$first" $all_flags; then
    clash=yes
else
    echo "not asked for: stack-clash probes, which the target does not have"
fi
# Control-flow protection: the landing pad that the target's flag puts at
# the probe's entry, where the compiler takes the flag without a word.
landing='' pads=''
flag=$DIVIDE_HARDENING_CONTROL_FLOW
if [ -n "$flag" ] && try_probe "$work/flow.o" "$first" -O2 "$flag" && ! grep -q . "$work/flow.o.log"; then
    landing=$(entries "$work/flow.o" | awk '$1 == "main" { print $2 }')
    # arm64's: paciasp where the function saves its return address, a
    # plain bti c in a leaf.
    case $landing in
    endbr64 | endbr32) pads=$landing ;;
    paciasp | pacibsp | bti) landing="paciasp or bti" pads='^(paciasp|pacibsp|bti)$' ;;
    *) fail "$flag puts no landing pad I know at the probe's entry: $landing" ;;
    esac
fi
if [ -n "$landing" ]; then
    echo "asked for: control-flow protection, $landing at each entry of the program's own functions"
else
    echo "not asked for: control-flow protection, which the target's compiler does not have"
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
    elif [ -n "$fortify3" ] && ! calls "$object" '^__memmove_chk$'; then
        fault "a compile of the program does not fortify at level 3, which the target has: $compile"
    fi
    if [ -n "$stack_protector" ] && ! calls "$object" '^__stack_chk_fail'; then
        fault "a compile of the program has no stack protector: $compile"
    fi
    if [ -n "$clash" ] && ! probes_stack "$object" "$compile"; then
        fault "a compile of the program gives a large frame no stack-clash probes: $compile"
    fi
    if [ -n "$assertions" ] && ! calls "$object" "$asserted"; then
        fault "a compile of the program does not check the C++ library's preconditions: $compile"
    fi
    [ -z "$landing" ] || echo "$build/$compiled" >>"$work/objects"
done <<EOF
$commands
EOF
if [ "$faults" -eq 0 ]; then
    echo "each of the program's $number compiles gives the probe what the target has:" \
        "${stack_protector:+a stack protector, }${clash:+stack-clash probes, }${fortify:+fortified calls${fortify3:+ at level 3}, }${assertions:+assertions, }no warning"
fi

# The program itself: each of its own functions that other objects call
# starts with the landing pad.
if [ -n "$landing" ]; then
    entries "$program" >"$work/entries"
    while IFS= read -r object; do
        [ -f "$object" ] || fault "no object $object"
    done <"$work/objects"
    while IFS= read -r object; do
        [ ! -f "$object" ] || exported "$object"
    done <"$work/objects" | sort -u >"$work/exported"
    checked=$(awk -v pads="$pads" '
        NR == FNR { first[$1] = $2; next }
        $1 in first { n++; if (first[$1] !~ pads) print "FAIL: " $1 " starts with " first[$1] > "/dev/stderr" }
        END { print n + 0 }' "$work/entries" "$work/exported" 2>"$work/unprotected")
    if [ -s "$work/unprotected" ]; then
        cat "$work/unprotected" >&2
        fault "functions of the program's own start without $landing"
    elif [ "$checked" -eq 0 ]; then
        fault "none of the program's own functions found in $program"
    else
        echo "control-flow protection: each of the program's $checked own functions starts with $landing"
    fi
fi
if readelf -lW "$program" | awk '$1 == "GNU_STACK" && $7 ~ /E/ { found = 1 } END { exit !found }'; then
    fault "the program's stack is executable"
else
    echo "the program's stack is not executable"
fi

# A static program (the portable archives'): position-independent where
# the C library has the start file for -static-pie (Debian 12's armhf has
# none: the build links it plain -static, and configure says so), its
# relocations then read-only and bound at start-up.
if ! readelf -lW "$program" | grep -q 'Requesting program interpreter'; then
    if [ -n "$DIVIDE_STATIC_PIE" ]; then
        readelf -hW "$program" | grep -q 'Type: *DYN' || fault "the static program is not position-independent"
        readelf -lW "$program" | grep -q '^ *GNU_RELRO ' || fault "the static program has no read-only relocations"
        readelf -dW "$program" | grep -q 'FLAGS.*BIND_NOW' || fault "the static program is not bound at start-up"
    else
        echo "not asked for: a position-independent static program, which the C library cannot start"
    fi
    [ "$faults" -eq 0 ] || exit 1
    echo "static: position-independent, relocations read-only and bound at start-up, where the C library can"
    exit 0
fi

# hardening-check's own part: each option that turns off what is judged
# above, where this hardening-check knows it (bookworm's has no
# --nobranchprotection).
check_options='--nofortify --nostackprotector'
options=$(hardening-check --help 2>&1 || true)
for option in --nocfprotection --nobranchprotection; do
    case $options in *"$option"*) check_options="$check_options $option" ;; esac
done
# shellcheck disable=SC2086
if ! hardening-check $check_options "$program"; then
    fault "hardening-check failed"
fi
[ "$faults" -eq 0 ] || exit 1
