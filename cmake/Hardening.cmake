# Hardening, on unless DIVIDE_HARDENING is off: position-independent
# executables, stack protection, fortified libc calls where optimised, and
# read-only relocations bound at start-up. Each flag is tried first, so a
# compiler or linker that lacks one still builds. These flags come after the
# user's CXXFLAGS and LDFLAGS and win where the two disagree; a distribution
# that brings its own hardening (dpkg-buildflags) turns this off.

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
    "D9002")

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
  set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=2")
  check_cxx_source_compiles("${_divide_probe}" DIVIDE_HAVE_FORTIFY_SOURCE ${_divide_ignored})
  if(DIVIDE_HAVE_FORTIFY_SOURCE)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    list(APPEND _divide_applied "_FORTIFY_SOURCE=2 where optimised")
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
unset(CMAKE_REQUIRED_QUIET)

# What the build applies, and what the compiler or linker lacks.
list(JOIN _divide_applied ", " _divide_applied)
message(STATUS "Hardening: ${_divide_applied}")
if(_divide_missing)
  list(JOIN _divide_missing ", " _divide_missing)
  message(STATUS "Hardening left out, which the compiler or linker ignores or lacks: ${_divide_missing}")
endif()
