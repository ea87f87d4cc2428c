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

# A compiler that merely warns about a flag it ignores does not have it.
set(_divide_ignored FAIL_REGEX "unrecognized .*option" "unknown .*option" "ignoring .*option"
    "option .*not supported" "D9002")

set(CMAKE_REQUIRED_QUIET ON)
set(CMAKE_REQUIRED_FLAGS -fstack-protector-strong)
set(CMAKE_REQUIRED_LINK_OPTIONS -fstack-protector-strong)
check_cxx_source_compiles("${_divide_probe}" DIVIDE_HAVE_STACK_PROTECTOR ${_divide_ignored})
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(DIVIDE_HAVE_STACK_PROTECTOR)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)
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
  endif()
endif()
unset(CMAKE_REQUIRED_FLAGS)

check_linker_flag(CXX LINKER:-z,relro DIVIDE_HAVE_RELRO)
check_linker_flag(CXX LINKER:-z,now DIVIDE_HAVE_BIND_NOW)
if(DIVIDE_HAVE_RELRO AND DIVIDE_HAVE_BIND_NOW)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
unset(CMAKE_REQUIRED_QUIET)
