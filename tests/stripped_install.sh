#!/bin/sh
# The program as `cmake --install --strip` installs it, which the release
# does: without symbols, and without the compilers' notes (.comment, .note),
# as Debian's tools strip a package's programs. It leaves the lists of the
# user's own install in BUILD as they were, for the README's uninstall.
# Usage: stripped_install.sh CMAKE BUILD SCRATCH PROGRAM OBJDUMP
#   PROGRAM: the program's path under the install prefix, bin/divide
#   OBJDUMP: the target's, which can read its program   (exit 77: missing)
set -eu
# shellcheck source=SCRIPTDIR/common.sh
. "$(dirname "$0")/common.sh"
# objdump's words as read below, in any builder's language.
export LC_ALL=C
cmake=$1 build=$2 scratch=$3 program=$3/$4 objdump=$5
have "$objdump" || skip "$objdump not found"
rm -rf "$scratch"
user_lists() {
    for list in "$build/install_manifest.txt" "$build/install_folders.txt"; do
        if [ -e "$list" ]; then cksum <"$list"; else echo "no $list"; fi
    done
}
before=$(user_lists)
# As the one component the project has, so that the install keeps its
# manifest and its folders apart (install_manifest_Unspecified.txt,
# install_folders_Unspecified.txt) and leaves those of the user's own
# install, install_manifest.txt and install_folders.txt, alone.
"$cmake" --install "$build" --strip --prefix "$scratch" --component Unspecified >/dev/null
[ "$(user_lists)" = "$before" ] ||
    fail "the stripped install changed the user's install lists in $build (install_manifest.txt, install_folders.txt)"
sections=$("$objdump" -h "$program") || fail "$objdump cannot read $program"
notes=$(echo "$sections" | awk '$2 == ".comment" || $2 == ".note" { print $2 }')
[ -z "$notes" ] || fail "the stripped program keeps $(echo "$notes" | paste -sd ' ')"
# The symbol table's lines, after its heading; GNU objdump says "no
# symbols" where there are none, llvm-objdump nothing.
symbols=$("$objdump" -t "$program" | sed '1,/^SYMBOL TABLE:/d' | grep -cv -e '^$' -e '^no symbols$' || true)
[ "$symbols" -eq 0 ] || fail "the stripped program keeps $symbols symbols"
echo "stripped: no symbols, no .comment, no .note"
