# 64-bit Windows with Debian's MinGW-w64 cross compiler
# (g++-mingw-w64-x86-64) in its POSIX-threads flavour, which GoogleTest
# needs, and wine to run what it builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
find_program(_divide_cross_compiler "${CMAKE_CXX_COMPILER}" NO_CACHE)
if(NOT _divide_cross_compiler)
  include("${CMAKE_CURRENT_LIST_DIR}/../Tools.cmake")
  divide_missing("${CMAKE_CXX_COMPILER}" "the cross compiler for Windows")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs what it builds, through a wrapper that runs a failed run once
# more and says so: wine itself now and then fails one on a loaded machine.
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/wine-retry.sh)
