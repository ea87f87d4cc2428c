#!/bin/sh
# The program as `cmake --install --strip` installs it, which the release
# does: without symbols, and without the compilers' notes (.comment, .note),
# as Debian's tools strip a package's programs.
# Usage: stripped_install.sh CMAKE BUILD SCRATCH PROGRAM OBJDUMP
#   PROGRAM: the program's path under the install prefix, bin/divide
#   OBJDUMP: the target's, which can read its program   (exit 77: missing)
set -eu
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"
cmake=$1 build=$2 scratch=$3 program=$3/$4 objdump=$5
have "$objdump" || skip "$objdump not found"
rm -rf "$scratch"
# As the one component the project has, so that the install keeps its
# manifest apart (install_manifest_Unspecified.txt) and leaves the one of
# the user's own install, install_manifest.txt, alone.
"$cmake" --install "$build" --strip --prefix "$scratch" --component Unspecified >/dev/null
sections=$("$objdump" -h "$program") || fail "$objdump cannot read $program"
notes=$(echo "$sections" | awk '$2 == ".comment" || $2 == ".note" { print $2 }')
[ -z "$notes" ] || fail "the stripped program keeps $(echo "$notes" | paste -sd ' ')"
# The symbol table's lines, after its heading; GNU objdump says "no
# symbols" where there are none, llvm-objdump nothing.
symbols=$("$objdump" -t "$program" | sed '1,/^SYMBOL TABLE:/d' | grep -cv -e '^$' -e '^no symbols$' || true)
[ "$symbols" -eq 0 ] || fail "the stripped program keeps $symbols symbols"
echo "stripped: no symbols, no .comment, no .note"
