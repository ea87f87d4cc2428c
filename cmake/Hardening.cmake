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
if(NOT DIVIDE_HARDENING)
  return()
endif()

include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(_divide_applied "position-independent executable")
else()
  set(_divide_missing "position-independent executable")
endif()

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

# A compiler that merely warns about a flag it ignores does not have it:
# unknown options, and GCC's forms for a target without the feature
# ("'-fstack-protector' not supported for this target" on hppa, "is not
# supported on this target", "by this compiler configuration").
set(_divide_ignored FAIL_REGEX "unrecognized .*option" "unknown .*option" "ignoring .*option"
    "option .*not supported" "not supported (for|on|by) [a-z ]*(target|configuration)"
    "argument unused during compilation" "treated like" "D9002")

set(CMAKE_REQUIRED_QUIET ON)
set(CMAKE_REQUIRED_FLAGS -fstack-protector-strong)
set(CMAKE_REQUIRED_LINK_OPTIONS -fstack-protector-strong)
check_cxx_source_compiles("${_divide_probe}" DIVIDE_HAVE_STACK_PROTECTOR ${_divide_ignored})
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(DIVIDE_HAVE_STACK_PROTECTOR)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)
  list(APPEND _divide_applied "stack protector")
else()
  list(APPEND _divide_missing "stack protector")
endif()

# A compile flag of the probe's, applied where the compiler takes it without
# a word: `_divide_compile_flag(FLAG VARIABLE DESCRIPTION)`.
macro(_divide_compile_flag flag variable description)
  set(CMAKE_REQUIRED_FLAGS ${flag})
  check_cxx_source_compiles("${_divide_probe}" ${variable} ${_divide_ignored})
  unset(CMAKE_REQUIRED_FLAGS)
  if(${variable})
    add_compile_options(${flag})
    list(APPEND _divide_applied "${description}")
  else()
    list(APPEND _divide_missing "${description}")
  endif()
endmacro()

# Probes of each page a large frame takes, so that no frame can jump over a
# stack's guard page (hppa's g++ warns: its stack grows upwards).
if(NOT WIN32)
  _divide_compile_flag(-fstack-clash-protection DIVIDE_HAVE_STACK_CLASH_PROTECTION "stack clash protection")
endif()

# Control-flow protection, only for the target that has it: x86's
# -fcf-protection=full (endbr64 at each function that may be called
# indirectly, and shadow-stack ready), arm64's -mbranch-protection=standard
# (return addresses signed with PAC, BTI landing pads). Others' compilers
# refuse the flag, or clang ignores it with a warning.
if(NOT WIN32)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    _divide_compile_flag(-fcf-protection=full DIVIDE_HAVE_CF_PROTECTION "-fcf-protection=full")
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    _divide_compile_flag(-mbranch-protection=standard DIVIDE_HAVE_BRANCH_PROTECTION
                         "-mbranch-protection=standard")
  endif()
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
  add_compile_definitions($<${_divide_own}:_GLIBCXX_ASSERTIONS>)
  list(APPEND _divide_applied "_GLIBCXX_ASSERTIONS")
endif()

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
    list(APPEND _divide_applied "_FORTIFY_SOURCE=${_divide_level} where optimised")
  else()
    list(APPEND _divide_missing "_FORTIFY_SOURCE")
  endif()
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
    list(APPEND _divide_applied "${_divide_kept} (kept, from CXXFLAGS)")
  else()
    list(APPEND _divide_applied "${_divide_kept} (kept, the compiler's own)")
  endif()
endif()
unset(CMAKE_REQUIRED_FLAGS)

check_linker_flag(CXX LINKER:-z,relro DIVIDE_HAVE_RELRO)
check_linker_flag(CXX LINKER:-z,now DIVIDE_HAVE_BIND_NOW)
if(DIVIDE_HAVE_RELRO AND DIVIDE_HAVE_BIND_NOW)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  list(APPEND _divide_applied "-z relro -z now")
else()
  list(APPEND _divide_missing "-z relro -z now")
endif()

# A stack that is never executable, even if an object (of assembly) lacked
# its note; only the libraries the program calls (g++ names libm and
# libgcc_s whether needed or not: Debian's g++ drops them itself, others may
# not); and no library reached through another's needs.
foreach(_divide_flag -z,noexecstack --as-needed --no-copy-dt-needed-entries)
  string(MAKE_C_IDENTIFIER "DIVIDE_HAVE_LINKER${_divide_flag}" _divide_variable)
  check_linker_flag(CXX LINKER:${_divide_flag} ${_divide_variable})
  string(REPLACE "," " " _divide_description "${_divide_flag}")
  if(${_divide_variable})
    add_link_options(LINKER:${_divide_flag})
    list(APPEND _divide_applied "${_divide_description}")
  else()
    list(APPEND _divide_missing "${_divide_description}")
  endif()
endforeach()
unset(CMAKE_REQUIRED_QUIET)

# What the build applies, and what the compiler or linker lacks.
list(JOIN _divide_applied ", " _divide_applied)
message(STATUS "Hardening: ${_divide_applied}")
if(_divide_missing)
  list(JOIN _divide_missing ", " _divide_missing)
  message(STATUS "Hardening left out, which the compiler or linker ignores or lacks: ${_divide_missing}")
endif()
