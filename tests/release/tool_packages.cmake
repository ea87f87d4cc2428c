# divide_debian_package names the package of a tool that configure lacks,
# by the rows of cmake/tools.txt: a plain name, a header's path, a
# placeholder row's triplet carried into its package, and nothing for a
# tool of no row.
#   cmake -D TOOLS=<cmake/Tools.cmake> -P tool_packages.cmake
include("${TOOLS}")
set(cases
  "g++=g++"
  "clang++=clang"
  "clang-tidy-19=clang-tidy-19"
  "/usr/include/gtest/gtest.h=libgtest-dev"
  "/usr/src/googletest/CMakeLists.txt=googletest"
  "aarch64-linux-gnu-g++=g++-aarch64-linux-gnu"
  "mips64el-linux-gnuabi64-objdump=binutils-mips64el-linux-gnuabi64"
  "qemu-riscv64=qemu-user"
  "x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64"
  "hardening-check=devscripts"
  "gxx="
  "aarch64-linux-gnu-g+=")
foreach(case IN LISTS cases)
  string(REGEX MATCH "^([^=]*)=(.*)$" _ "${case}")
  set(tool "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  divide_debian_package(package "${tool}")
  if(NOT package STREQUAL expected)
    message(SEND_ERROR "${tool}: package '${package}', not '${expected}'")
  endif()
endforeach()
