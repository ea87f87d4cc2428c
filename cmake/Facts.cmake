# facts.sh in the build folder: the release's and this target's facts, as
# shell assignments, for the scripts around the build (`. build/facts.sh`),
# so that none of them has to find a fact out again.

# A value as one shell word, in single quotes.
function(divide_shell_quote out value)
  string(REPLACE "'" "'\\''" value "${value}")
  set(${out} "'${value}'" PARENT_SCOPE)
endfunction()

set(_facts "# Written by CMake: the facts of this build, for the scripts around it.\n")
# DESCRIPTION is the one-line summary as the project states it.
foreach(name VERSION DESCRIPTION PACKAGE_RELEASE MAINTAINER RELEASE_EPOCH)
  if(name STREQUAL "VERSION" OR name STREQUAL "DESCRIPTION")
    set(value "${PROJECT_${name}}")
  else()
    set(value "${DIVIDE_${name}}")
  endif()
  divide_shell_quote(value "${value}")
  string(APPEND _facts "DIVIDE_${name}=${value}\n")
endforeach()
# This target's row of cmake/architectures.txt, empty where it has none.
set(_facts_names DEBIAN_ARCH RPM_ARCH TRIPLET MULTIARCH)
set(_facts_columns DEBIAN RPM TRIPLET MULTIARCH)
foreach(fact column IN ZIP_LISTS _facts_names _facts_columns)
  set(value "${DIVIDE_ARCH_${column}}")
  if(value STREQUAL "-")
    set(value "")
  endif()
  divide_shell_quote(value "${value}")
  string(APPEND _facts "DIVIDE_${fact}=${value}\n")
endforeach()
# The table's release architectures, by their Debian names, separated by
# one space: a release has a .deb of each.
divide_architecture_rows(_facts_rows release)
divide_architecture_columns(_facts_release "${_facts_rows}" DEBIAN)
list(JOIN _facts_release " " _facts_release)
divide_shell_quote(_facts_release "${_facts_release}")
string(APPEND _facts "DIVIDE_RELEASE_ARCHITECTURES=${_facts_release}\n")
# Whether the build is for another machine than this one: "yes" or empty.
if(CMAKE_CROSSCOMPILING)
  string(APPEND _facts "DIVIDE_CROSSCOMPILING='yes'\n")
else()
  string(APPEND _facts "DIVIDE_CROSSCOMPILING=''\n")
endif()
# The emulator as words of a command line: eval "set -- $DIVIDE_EMULATOR";
# empty for a native build, and for a cross build where none was found.
set(_emulator "")
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
  divide_shell_quote(word "${word}")
  string(APPEND _emulator " ${word}")
endforeach()
string(STRIP "${_emulator}" _emulator)
divide_shell_quote(_emulator "${_emulator}")
string(APPEND _facts "DIVIDE_EMULATOR=${_emulator}\n")
# The tools and the hardening that tests/release/hardening.sh judges the
# program by: the target's objdump; whether a static program is
# position-independent ("yes" or empty); the compile flag of each
# protection (cmake/Hardening.cmake), empty where the target has none.
divide_shell_quote(_objdump "${CMAKE_OBJDUMP}")
string(APPEND _facts "DIVIDE_OBJDUMP=${_objdump}\n")
if(DIVIDE_STATIC AND DIVIDE_HAVE_STATIC_PIE)
  string(APPEND _facts "DIVIDE_STATIC_PIE='yes'\n")
else()
  string(APPEND _facts "DIVIDE_STATIC_PIE=''\n")
endif()
foreach(name IN LISTS DIVIDE_HARDENING_NAMES)
  divide_shell_quote(value "${DIVIDE_HARDENING_${name}}")
  string(APPEND _facts "DIVIDE_HARDENING_${name}=${value}\n")
endforeach()
# The files a plain install writes, relative to its prefix, one per line.
list(JOIN DIVIDE_INSTALLED "\n" _installed)
divide_shell_quote(_installed "${_installed}")
string(APPEND _facts "DIVIDE_INSTALLED=${_installed}\n")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/facts.sh CONTENT "${_facts}")
