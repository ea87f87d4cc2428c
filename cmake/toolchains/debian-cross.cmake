# Linux on another architecture with Debian's cross compilers
# (g++-<triplet>), their libraries in /usr/<triplet>, and qemu-user to run
# what they build. DIVIDE_DEBIAN_ARCH names the architecture, a row of
# cmake/architectures.txt; the presets set it to their own name.
if(NOT DIVIDE_DEBIAN_ARCH)
  message(FATAL_ERROR "set DIVIDE_DEBIAN_ARCH to a Debian architecture of cmake/architectures.txt")
endif()
# try_compile reads this file again and needs the architecture there too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DIVIDE_DEBIAN_ARCH)
include(${CMAKE_CURRENT_LIST_DIR}/../Architectures.cmake)
divide_architecture(DEBIAN ${DIVIDE_DEBIAN_ARCH})
if(NOT DIVIDE_ARCH_FOUND OR DIVIDE_ARCH_QEMU STREQUAL "-")
  message(FATAL_ERROR "${DIVIDE_DEBIAN_ARCH} is no cross target of cmake/architectures.txt")
endif()
set(_divide_triplet ${DIVIDE_ARCH_TRIPLET})

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${_divide_triplet})
set(CMAKE_C_COMPILER ${_divide_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${_divide_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${_divide_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# By its full path: the tests start programs through it without a PATH search.
find_program(DIVIDE_QEMU ${DIVIDE_ARCH_QEMU} REQUIRED)
# Where the target's C and C++ libraries are installed through multiarch,
# qemu runs on them alone: with -L it would pair the cross sysroot's loader
# with the multiarch C library, and forked children hang. Otherwise the
# cross sysroot serves, loader and libraries alike.
set(_divide_multiarch /usr/lib/${DIVIDE_ARCH_MULTIARCH})
if(EXISTS ${_divide_multiarch}/libc.so.6 AND EXISTS ${_divide_multiarch}/libstdc++.so.6)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DIVIDE_QEMU})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DIVIDE_QEMU} -L /usr/${_divide_triplet} -E LD_LIBRARY_PATH=/usr/${_divide_triplet}/lib)
endif()
