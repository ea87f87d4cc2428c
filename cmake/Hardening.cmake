# Hardening, on unless DIVIDE_HARDENING is off: position-independent
# executables, stack protection and stack-clash probes, fortified libc calls
# where optimised, the C++ library's checked preconditions, control-flow
# protection where the target has it (x86's IBT and shadow stack, arm64's PAC
# and BTI), and a non-executable stack, no needless libraries and read-only
# relocations bound at start-up. Each flag is tried first, so a compiler or
# linker that lacks one still builds. These flags come after the user's
# CXXFLAGS and LDFLAGS and win where the two disagree; a distribution that
# brings its own hardening (dpkg-buildflags) turns this off.
#
# Left out, though hardening guides give them:
# - -Wl,-z,nodlopen marks a shared library as one dlopen must refuse; the
#   project builds a program alone, which no one dlopens.
# - -Wl,-z,ibt and -Wl,-z,shstk would mark the program for IBT and shadow
#   stacks whatever its objects are. The linker marks a program only when
#   every object it links is marked, and Debian 12's and 13's C library start
#   files (Scrt1.o, crti.o, crtn.o) are not: forcing the mark would claim
#   code the project did not build. -fcf-protection gives the program's own
#   code its endbr64 (endbr32) landing pads, ready for a marked C library;
#   the kernel enforces neither on a program without the marks.
# - On Windows, -fcf-protection and -fstack-clash-protection: Windows checks
#   no endbr64 (its forward-edge check is Control Flow Guard), its shadow
#   stack needs no code of the compiler's but a mark (/CETCOMPAT) that GNU ld
#   cannot write, and every frame larger than a page is probed already
#   (___chkstk_ms), as its stack's guard page needs.

option(DIVIDE_HARDENING "Add the project's hardening flags" ON)

# The compile flag of each protection that tests/release/hardening.sh probes
# the target's compiler with, whether this build applies it or not: facts.sh
# holds them as DIVIDE_HARDENING_<NAME>, empty where the target has no such
# flag. Control-flow protection is x86's -fcf-protection=full (endbr64 at
# each function that may be called indirectly, and shadow-stack ready) or
# arm64's -mbranch-protection=standard (return addresses signed with PAC,
# BTI landing pads); other targets' compilers refuse both, or clang ignores
# them with a warning.
set(DIVIDE_HARDENING_NAMES STACK_PROTECTOR STACK_CLASH CONTROL_FLOW ASSERTIONS)
set(DIVIDE_HARDENING_STACK_PROTECTOR -fstack-protector-strong)
set(DIVIDE_HARDENING_STACK_CLASH -fstack-clash-protection)
set(DIVIDE_HARDENING_CONTROL_FLOW "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  set(DIVIDE_HARDENING_CONTROL_FLOW -fcf-protection=full)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(DIVIDE_HARDENING_CONTROL_FLOW -mbranch-protection=standard)
endif()
set(DIVIDE_HARDENING_ASSERTIONS -D_GLIBCXX_ASSERTIONS)
if(WIN32)
  set(DIVIDE_HARDENING_STACK_CLASH "")
  set(DIVIDE_HARDENING_CONTROL_FLOW "")
endif()
if(NOT DIVIDE_HARDENING)
  return()
endif()

include(CheckCXXSourceCompiles)
include(CheckPIESupported)

# A function with a local buffer, so a stack protector really has work.
set(_divide_probe [[
#include <cstring>
int main(int argc, char** argv)
{
    char buffer[64];
    std::strncpy(buffer, argv[argc - 1], sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    return static_cast<int>(std::strlen(buffer));
}
]])

# A compiler or linker that merely warns about a flag it ignores does not
# have it: unknown options, GCC's forms for a target without the feature
# ("'-fstack-protector' not supported for this target" on hppa, "is not
# supported on this target", "by this compiler configuration"), and GNU
# ld's "-z ... ignored".
set(_divide_ignored FAIL_REGEX "unrecognized .*option" "unknown .*option" "ignoring .*option"
    "option .*not supported" "not supported (for|on|by) [a-z ]*(target|configuration)"
    "argument unused during compilation" "treated like" "D9002" "-z [^ ]+ ignored")

# `_divide_harden(DESCRIPTION VARIABLE [COMPILE FLAG...] [LINK FLAG...])`:
# the probe built with the flags into VARIABLE, and where the compiler and
# linker take them without a word, the flags given to every target.
# Without flags, VARIABLE holds the result of a check already made. Either
# way configure's report names DESCRIPTION, as applied or as left out.
macro(_divide_harden description variable)
  cmake_parse_arguments(_divide "" "" "COMPILE;LINK" ${ARGN})
  if(DEFINED _divide_COMPILE OR DEFINED _divide_LINK)
    list(JOIN _divide_COMPILE " " CMAKE_REQUIRED_FLAGS)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${_divide_LINK})
    check_cxx_source_compiles("${_divide_probe}" ${variable} ${_divide_ignored})
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
  endif()
  if(${variable})
    add_compile_options(${_divide_COMPILE})
    add_link_options(${_divide_LINK})
    list(APPEND _divide_applied "${description}")
  else()
    list(APPEND _divide_missing "${description}")
  endif()
endmacro()

set(CMAKE_REQUIRED_QUIET ON)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
_divide_harden("position-independent executable" CMAKE_CXX_LINK_PIE_SUPPORTED)

_divide_harden("stack protector" DIVIDE_HAVE_STACK_PROTECTOR
               COMPILE ${DIVIDE_HARDENING_STACK_PROTECTOR} LINK ${DIVIDE_HARDENING_STACK_PROTECTOR})

# Probes of each page a large frame takes, so that no frame can jump over a
# stack's guard page (hppa's g++ warns: its stack grows upwards).
if(DIVIDE_HARDENING_STACK_CLASH)
  _divide_harden("stack clash protection" DIVIDE_HAVE_STACK_CLASH_PROTECTION
                 COMPILE ${DIVIDE_HARDENING_STACK_CLASH})
endif()

if(DIVIDE_HARDENING_CONTROL_FLOW)
  _divide_harden(${DIVIDE_HARDENING_CONTROL_FLOW} DIVIDE_HAVE_CONTROL_FLOW_PROTECTION
                 COMPILE ${DIVIDE_HARDENING_CONTROL_FLOW})
endif()

# The C++ library's precondition checks (an index inside its array, a value
# in an optional), where the library is libstdc++, which has them, in the
# program's own code. They stay in every build type: a check costs a
# compare, and the counting loop has none. Not in GoogleTest's: compiled
# with them, its string concatenation draws a false -Wrestrict from GCC 12
# on ppc64, and the tests are no part of what is installed.
check_cxx_source_compiles([[
#include <cstddef>
#ifndef __GLIBCXX__
#error not libstdc++
#endif
int main() { return 0; }
]] DIVIDE_HAVE_GLIBCXX_ASSERTIONS)
if(DIVIDE_HAVE_GLIBCXX_ASSERTIONS)
  set(_divide_own "$<OR:$<STREQUAL:$<TARGET_PROPERTY:NAME>,divide>,$<STREQUAL:$<TARGET_PROPERTY:NAME>,divide_core>>")
  add_compile_options($<${_divide_own}:${DIVIDE_HARDENING_ASSERTIONS}>)
endif()
_divide_harden(_GLIBCXX_ASSERTIONS DIVIDE_HAVE_GLIBCXX_ASSERTIONS)

# Fortification needs optimisation. Where the compiler or the user's flags
# already define a level, that level stays and nothing is redefined.
set(CMAKE_REQUIRED_FLAGS -O2)
check_cxx_source_compiles([[
#ifdef _FORTIFY_SOURCE
#error _FORTIFY_SOURCE is already defined
#endif
int main() { return 0; }
]] DIVIDE_FORTIFY_SOURCE_UNSET)
if(DIVIDE_FORTIFY_SOURCE_UNSET)
  # Level 3 where the C library has it with this compiler, as it says by
  # its own level (glibc 2.34 and newer, with GCC 12 or clang 9); level 2
  # elsewhere (MinGW-w64 has no level 3, and takes 3 for 2).
  set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=3")
  check_cxx_source_compiles("
#include <cstring>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
#error no fortification of level 3
#endif
${_divide_probe}" DIVIDE_HAVE_FORTIFY_SOURCE_3 ${_divide_ignored})
  set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=2")
  check_cxx_source_compiles("${_divide_probe}" DIVIDE_HAVE_FORTIFY_SOURCE ${_divide_ignored})
  if(DIVIDE_HAVE_FORTIFY_SOURCE_3)
    set(_divide_level 3)
  else()
    set(_divide_level 2)
  endif()
  if(DIVIDE_HAVE_FORTIFY_SOURCE)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=${_divide_level}>)
  endif()
  _divide_harden("_FORTIFY_SOURCE=${_divide_level} where optimised" DIVIDE_HAVE_FORTIFY_SOURCE)
else()
  # The level kept, and where it came from: the build's flags (CXXFLAGS,
  # CMAKE_CXX_FLAGS or a toolchain file's), or else the compiler itself.
  set(_divide_kept _FORTIFY_SOURCE)
  foreach(_divide_level 1 2 3)
    check_cxx_source_compiles("
#if _FORTIFY_SOURCE != ${_divide_level}
#error another level
#endif
int main() { return 0; }
" DIVIDE_FORTIFY_SOURCE_IS_${_divide_level})
    if(DIVIDE_FORTIFY_SOURCE_IS_${_divide_level})
      set(_divide_kept _FORTIFY_SOURCE=${_divide_level})
      break()
    endif()
  endforeach()
  if(CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    set(_divide_whose "from CXXFLAGS")
  else()
    set(_divide_whose "the compiler's own")
  endif()
  list(APPEND _divide_applied "${_divide_kept} (kept, ${_divide_whose})")
endif()
unset(CMAKE_REQUIRED_FLAGS)

_divide_harden("-z relro -z now" DIVIDE_HAVE_RELRO_NOW LINK LINKER:-z,relro LINKER:-z,now)

# A stack that is never executable, even if an object (of assembly) lacked
# its note; only the libraries the program calls (g++ names libm and
# libgcc_s whether needed or not: Debian's g++ drops them itself, others may
# not); and no library reached through another's needs.
_divide_harden("-z noexecstack" DIVIDE_HAVE_NOEXECSTACK LINK LINKER:-z,noexecstack)
_divide_harden("--as-needed" DIVIDE_HAVE_AS_NEEDED LINK LINKER:--as-needed)
_divide_harden("--no-copy-dt-needed-entries" DIVIDE_HAVE_NO_COPY_DT_NEEDED LINK LINKER:--no-copy-dt-needed-entries)
unset(CMAKE_REQUIRED_QUIET)

# What the build applies, and what the compiler or linker lacks.
list(JOIN _divide_applied ", " _divide_applied)
message(STATUS "Hardening: ${_divide_applied}")
if(_divide_missing)
  list(JOIN _divide_missing ", " _divide_missing)
  message(STATUS "Hardening left out, which the compiler or linker ignores or lacks: ${_divide_missing}")
endif()
