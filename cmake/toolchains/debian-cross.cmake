# Linux on another architecture with Debian's cross compilers
# (g++-<triplet>) and their libraries in /usr/<triplet>. DIVIDE_DEBIAN_ARCH
# names the architecture, a row of cmake/architectures.txt:
#   cmake -B build-<debian> --toolchain cmake/toolchains/debian-cross.cmake -DDIVIDE_DEBIAN_ARCH=<debian>
# This file describes the target only: the emulator that runs its tests is
# the build's to find.
if(NOT DIVIDE_DEBIAN_ARCH)
  message(FATAL_ERROR "set DIVIDE_DEBIAN_ARCH to a Debian architecture of cmake/architectures.txt")
endif()
# try_compile reads this file again and needs the architecture there too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DIVIDE_DEBIAN_ARCH)
include("${CMAKE_CURRENT_LIST_DIR}/../Architectures.cmake")
divide_architecture(DEBIAN "${DIVIDE_DEBIAN_ARCH}" PREFIX _divide_target)
if(NOT _divide_target_FOUND)
  message(FATAL_ERROR "${DIVIDE_DEBIAN_ARCH} is no architecture of cmake/architectures.txt")
endif()

# Debian's cross compiler, which configure needs first.
find_program(_divide_cross_compiler "${_divide_target_TRIPLET}-g++" NO_CACHE)
if(NOT _divide_cross_compiler)
  include("${CMAKE_CURRENT_LIST_DIR}/../Tools.cmake")
  divide_missing("${_divide_target_TRIPLET}-g++" "the cross compiler for ${DIVIDE_DEBIAN_ARCH}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${_divide_target_TRIPLET}")
set(CMAKE_C_COMPILER "${_divide_target_TRIPLET}-gcc")
set(CMAKE_CXX_COMPILER "${_divide_target_TRIPLET}-g++")
set(CMAKE_LIBRARY_ARCHITECTURE "${_divide_target_MULTIARCH}")

set(CMAKE_FIND_ROOT_PATH "/usr/${_divide_target_TRIPLET}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
