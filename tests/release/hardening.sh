#!/bin/sh
# Whether a built program has every hardening that its target can give it:
#
#   hardening.sh PROGRAM BUILD
#
# BUILD is the program's build folder, whose compile_commands.json holds the
# compiles of its sources. What the target can do is found here, apart from
# the build's own probe: hardening_probe.cpp, compiled as the program's
# sources are with every hardening flag added, shows whether the compiler
# emits a stack protector, fortified calls and the C++ library's
# assertions, each of which every compile of the program must give it too.
# hardening-check then judges the program: position-independent,
# relocations read-only and bound at start-up, and stack-protected where
# the target has a stack protector.
# The stack must not be executable (readelf), and where the target has
# control-flow protection (x86's endbr64 or endbr32, arm64's paciasp or
# bti), every function of the program's own that another object may call
# begins with its landing pad: functions that only their own file calls,
# directly, need none, and get none.
#
# Fortification is judged by the program's own compiles, each of which must
# turn the probe's copy into a checked call. The program alone cannot show
# it: where the compiler knows a call's bounds, the fortified call is the
# plain one, and m68k's g++ copies the 10-byte std::optional<std::int64_t>
# with a call to memcpy, which hardening-check counts as unprotected in a
# fortified build too.
#
# A static program is judged by its ELF headers instead (below).
#
# Every fault is reported, then the exit status is 1.
# Exit 77: skipped, because hardening-check, readelf or objdump is missing.
set -eu
# shellcheck source=SCRIPTDIR/../common.sh
. "$(dirname "$0")/../common.sh"
program=$1 build=$2
probe=$(cd "$(dirname "$0")" && pwd)/hardening_probe.cpp
work=$build/hardening-probe

have hardening-check || skip "hardening-check not found (Debian: devscripts)"
have readelf || skip "readelf not found (Debian: binutils)"
[ -f "$program" ] || fail "no program $program"
# The build's own objdump, which knows its target's instructions.
objdump=$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$build/CMakeCache.txt")
have "${objdump:=objdump}" || skip "$objdump not found (Debian: binutils)"

# The compiles of the program's own sources, as shell words.
commands=$(grep '"command":.*/src/[a-z_]*\.cpp' "$build/compile_commands.json" |
    sed -e 's/^[[:space:]]*"command": "//' -e 's/",\{0,1\}$//' -e 's/\\"/"/g' -e 's/\\\\/\\/g') ||
    fail "no compile of the program's sources in $build/compile_commands.json"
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

# What the target can do, with the program's compiler and its flags.
compile_probe "$work/target.o" "$(echo "$commands" | head -n 1)" \
    -O2 -fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -D_GLIBCXX_ASSERTIONS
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
# The C++ library's checks of its preconditions (libstdc++'s; an older one
# aborts in place).
asserted='^(_ZSt21__glibcxx_assert_fail|abort$)'
if calls "$work/target.o" "$asserted"; then
    assertions=yes
else
    assertions=
    echo "not asked for: the C++ library's assertions, which the target's C++ library does not have"
fi
# Control-flow protection: the landing pad that the target's flag puts at
# the probe's entry, where the compiler takes the flag without a word.
landing='' pads=''
first=$(echo "$commands" | head -n 1)
for flag in -fcf-protection=full -mbranch-protection=standard; do
    if ! try_probe "$work/flow.o" "$first" -O2 "$flag" || grep -q . "$work/flow.o.log"; then
        continue
    fi
    landing=$(entries "$work/flow.o" | awk '$1 == "main" { print $2 }')
    # arm64's: paciasp where the function saves its return address, a
    # plain bti c in a leaf.
    case $landing in
    endbr64 | endbr32) pads=$landing && break ;;
    paciasp | pacibsp | bti) landing="paciasp or bti" pads='^(paciasp|pacibsp|bti)$' && break ;;
    *) fail "$flag puts no landing pad I know at the probe's entry: $landing" ;;
    esac
done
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
    fi
    if [ -n "$stack_protector" ] && ! calls "$object" '^__stack_chk_fail'; then
        fault "a compile of the program has no stack protector: $compile"
    fi
    if [ -n "$assertions" ] && ! calls "$object" "$asserted"; then
        fault "a compile of the program does not check the C++ library's preconditions: $compile"
    fi
    [ -z "$landing" ] || echo "$build/$compiled" >>"$work/objects"
done <<EOF
$commands
EOF
[ -z "$fortify" ] || [ "$faults" -gt 0 ] ||
    echo "fortified: each of the program's $number compiles makes the probe's copy a checked call"
[ -z "$assertions" ] || [ "$faults" -gt 0 ] ||
    echo "asserted: each of the program's $number compiles checks the probe's index"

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
fi

# A static program (the portable archives') has no loader, so
# hardening-check, which looks for the C library's calls among the dynamic
# symbols, cannot judge it: its ELF headers do. Position-independent where
# the C library has the start file for -static-pie (Debian 12's armhf has
# none: the build links it plain -static, and configure says so), its
# relocations then read-only and bound at start-up; the compiles above
# show its stack protector (the static C library has the handler anyway).
if ! readelf -lW "$program" | grep -q 'Requesting program interpreter'; then
    static_pie=$(sed -n 's/^DIVIDE_HAVE_STATIC_PIE:INTERNAL=//p' "$build/CMakeCache.txt")
    if [ "$static_pie" = 1 ]; then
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

# No program of Debian 12 or 13 carries the IBT and shadow-stack marks, or
# the BTI and PAC marks on arm64, which the linker gives a program only
# when every object it links has them: the C library's start files do not.
# The landing pads above are the code's part. Each option is passed where
# this hardening-check knows it (bookworm's has no --nobranchprotection).
options=$(hardening-check --help 2>&1 || true)
for option in --nocfprotection --nobranchprotection; do
    case $options in *"$option"*) check_options="$check_options $option" ;; esac
done
# shellcheck disable=SC2086
if ! hardening-check --nofortify $check_options "$program"; then
    fault "hardening-check failed"
fi
[ "$faults" -eq 0 ] || exit 1
