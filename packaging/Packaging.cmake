# `cpack` in a build folder packages what the plain install writes, for the
# platform: a Debian package on Linux, a zip archive on Windows. Only the
# package's own staging is converted to Debian's conventions (the manual page
# gzipped, the licence as a machine-readable copyright file, the changelog);
# the plain install stays as it is.

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The divide authors")
set(CPACK_PACKAGE_CONTACT "${DIVIDE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "whole-number division by counting subtractions")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "divide asks for two whole numbers, x and y, and divides x by y without\n"
    "using division: it counts how many times y has to be subtracted from x\n"
    "and answers in one sentence, such as: 48 divided by 8 is 6. It reads\n"
    "standard input, so the numbers may be typed, piped or read from a file.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};divide;/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()

# The Debian package. Its architecture is the table's name for the target
# where the table knows it, else dpkg's own answer for this machine.
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(DIVIDE_ARCH_FOUND)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DIVIDE_ARCH_DEBIAN})
endif()
# A cross build's Depends are worked out from the symbols files of the
# target's own libraries, which packaging/target-symbols.sh fetches into a
# folder (one subfolder for each architecture) before the build.
set(DIVIDE_TARGET_SYMBOLS "$ENV{DIVIDE_TARGET_SYMBOLS}" CACHE PATH
    "Folder of the target architectures' runtime packages, filled by packaging/target-symbols.sh")
if(CMAKE_CROSSCOMPILING AND DIVIDE_ARCH_FOUND)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/cross-shlibdeps.in cross-shlibdeps @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(DIVIDE_SHLIBDEPS ${PROJECT_BINARY_DIR}/cross-shlibdeps)
endif()

# What the staging scripts need, passed on through CPackConfig.cmake.
find_program(GZIP_PROGRAM gzip)
set(CPACK_DIVIDE_GZIP "${GZIP_PROGRAM}")
set(CPACK_DIVIDE_PACKAGING "${CMAKE_CURRENT_LIST_DIR}")
set(CPACK_DIVIDE_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
set(CPACK_DIVIDE_MANDIR "${CMAKE_INSTALL_MANDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake.in CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStaging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebMemberModes.cmake)
include(CPack)

# The file names the scripts around the build look for.
if(DIVIDE_ARCH_FOUND)
  set(DIVIDE_DEB ${PROJECT_NAME}_${PROJECT_VERSION}_${DIVIDE_ARCH_DEBIAN}.deb)
endif()
