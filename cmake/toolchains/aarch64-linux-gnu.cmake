# AArch64 Linux with Debian's cross compiler (g++-aarch64-linux-gnu), its
# libraries in /usr/aarch64-linux-gnu, and qemu-user to run what it builds.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# By its full path: the tests start programs through it without a PATH search.
find_program(QEMU_AARCH64 qemu-aarch64 REQUIRED)
# Where the target's C and C++ libraries are installed through multiarch,
# qemu runs on them alone: with -L it would pair the cross sysroot's loader
# with the multiarch C library, and forked children hang. Otherwise the
# cross sysroot serves, loader and libraries alike.
if(EXISTS /usr/lib/aarch64-linux-gnu/libc.so.6 AND EXISTS /usr/lib/aarch64-linux-gnu/libstdc++.so.6)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64} -L /usr/aarch64-linux-gnu
      -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)
endif()
