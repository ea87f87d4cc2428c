# The one reader of cmake/architectures.txt.
#
#   cmake -P cmake/Architectures.cmake [ROWS] [COLUMN...]
#     prints rows of the table, one a line, their fields separated by one
#     space. ROWS is release or port (the rows of that kind), native (the
#     build machine's row: the one of the Debian architecture that `dpkg
#     --print-architecture` names, whose programs run without qemu) or a
#     Debian architecture (its row); without it, every row. Each COLUMN
#     (debian triplet multiarch qemu rpm division kind) is a field to print,
#     in the order given; without one, all seven. So a script reads a field
#     by its name: `cmake -P cmake/Architectures.cmake native debian`.
#   cmake -P cmake/Architectures.cmake emulator <debian> [<root>]
#     prints the command line that runs a program of that architecture on
#     this machine, one space between words (nothing for the machine's own);
#     with a root, one that takes the program's loader and libraries from
#     that folder, as a chroot would.
#   divide_architecture_columns(<out> <rows> <column>...)
#     sets <out> to the rows (as divide_architecture_rows gives them) with
#     only the fields of those columns (DEBIAN ... KIND), in that order.
#   divide_host_architecture()
#     sets DIVIDE_HOST_DEBIAN to that architecture (empty without dpkg).
#   divide_architecture(<column> <value> [PREFIX <var>])
#     finds the first row whose <column> (DEBIAN, TRIPLET, MULTIARCH, QEMU,
#     RPM, DIVISION or KIND) is <value> and sets <var>_<column> for each
#     column (PREFIX defaults to DIVIDE_ARCH); <var>_FOUND says whether one
#     was.
#   divide_build_architecture()
#     this build's row, by the multiarch folder of its libraries.
#   divide_emulator([REQUIRED])
#     the emulator that runs this build's programs here.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(DIVIDE_ARCHITECTURE_COLUMNS DEBIAN TRIPLET MULTIARCH QEMU RPM DIVISION KIND)

# Sets <out> to the table's rows, each its fields joined by one space; with
# a kind, only the rows of that kind.
function(divide_architecture_rows out)
  set(kinds release port)
  if(ARGC GREATER 1 AND NOT ARGV1 IN_LIST kinds)
    message(FATAL_ERROR "cmake/architectures.txt has no kind ${ARGV1}, only: ${kinds}")
  endif()
  set(table "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/architectures.txt")
  file(STRINGS "${table}" lines)
  list(LENGTH DIVIDE_ARCHITECTURE_COLUMNS wanted)
  set(rows "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL wanted)
      message(FATAL_ERROR "${table}: a row of ${count} fields, not ${wanted}: ${line}")
    endif()
    list(GET fields -1 kind)
    if(NOT kind IN_LIST kinds)
      message(FATAL_ERROR "${table}: a row of no kind (${kinds}): ${line}")
    elseif(ARGC GREATER 1 AND NOT kind STREQUAL ARGV1)
      continue()
    endif()
    list(JOIN fields " " row)
    list(APPEND rows "${row}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

function(divide_architecture_columns out rows)
  set(indexes "")
  foreach(column IN LISTS ARGN)
    list(FIND DIVIDE_ARCHITECTURE_COLUMNS "${column}" index)
    if(index LESS 0)
      message(FATAL_ERROR "cmake/architectures.txt has no column ${column}")
    endif()
    list(APPEND indexes ${index})
  endforeach()
  set(picked_rows "")
  foreach(row IN LISTS rows)
    string(REPLACE " " ";" fields "${row}")
    set(picked "")
    foreach(index IN LISTS indexes)
      list(GET fields ${index} field)
      list(APPEND picked "${field}")
    endforeach()
    list(JOIN picked " " row)
    list(APPEND picked_rows "${row}")
  endforeach()
  set(${out} "${picked_rows}" PARENT_SCOPE)
endfunction()

function(divide_architecture column value)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PREFIX" "")
  if(NOT arg_PREFIX)
    set(arg_PREFIX DIVIDE_ARCH)
  endif()
  list(FIND DIVIDE_ARCHITECTURE_COLUMNS "${column}" index)
  if(index LESS 0)
    message(FATAL_ERROR "cmake/architectures.txt has no column ${column}")
  endif()
  divide_architecture_rows(rows)
  foreach(row IN LISTS rows)
    string(REPLACE " " ";" fields "${row}")
    list(GET fields ${index} field)
    if("${field}" STREQUAL "${value}")
      foreach(name field IN ZIP_LISTS DIVIDE_ARCHITECTURE_COLUMNS fields)
        set(${arg_PREFIX}_${name} "${field}" PARENT_SCOPE)
      endforeach()
      set(${arg_PREFIX}_FOUND TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${arg_PREFIX}_FOUND FALSE PARENT_SCOPE)
endfunction()

# This build's row, found by CMAKE_LIBRARY_ARCHITECTURE, which CMake learns
# from the compiler (or a cross build is given): the same natively, in a
# preset's cross build and in one configured the Debian way. A machine of no
# row (another Debian port, or a system without multiarch) still builds and
# tests; with DIVIDE_REQUIRE_ARCHITECTURE_ROW, as CI's presets have it, that is
# an error, so that every target of CI is checked by its own instructions.
macro(divide_build_architecture)
  option(DIVIDE_REQUIRE_ARCHITECTURE_ROW "Fail unless cmake/architectures.txt has a row for the target" OFF)
  divide_architecture(MULTIARCH "${CMAKE_LIBRARY_ARCHITECTURE}")
  if(NOT DIVIDE_ARCH_FOUND AND DIVIDE_REQUIRE_ARCHITECTURE_ROW)
    message(FATAL_ERROR "cmake/architectures.txt has no row for the multiarch folder "
      "'${CMAKE_LIBRARY_ARCHITECTURE}' (processor '${CMAKE_SYSTEM_PROCESSOR}'): add one, or "
      "configure with -DDIVIDE_REQUIRE_ARCHITECTURE_ROW=OFF.")
  endif()
endmacro()

function(divide_host_architecture)
  find_program(_divide_dpkg dpkg NO_CACHE)
  set(host "")
  if(_divide_dpkg)
    execute_process(COMMAND "${_divide_dpkg}" --print-architecture OUTPUT_VARIABLE host
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(DIVIDE_HOST_DEBIAN "${host}" PARENT_SCOPE)
endfunction()

# Sets <out> to the command line, as a list, that runs a program of the row
# found last (DIVIDE_ARCH_*) on this machine: the row's qemu-user by its
# full path, for the tests start programs through it without a PATH search;
# empty where qemu-user is not installed. Where the target's C and C++
# libraries are installed through multiarch, qemu runs on them alone: with
# -L it would pair the cross sysroot's loader with the multiarch C library,
# and forked children hang. Otherwise the cross sysroot serves, loader and
# libraries alike.
# With ROOT, the loader and libraries are that folder's alone.
function(divide_qemu out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT" "")
  find_program(DIVIDE_QEMU "${DIVIDE_ARCH_QEMU}")
  if(NOT DIVIDE_QEMU)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(arg_ROOT)
    set(${out} "${DIVIDE_QEMU}" -L "${arg_ROOT}" PARENT_SCOPE)
    return()
  endif()
  set(multiarch "/usr/lib/${DIVIDE_ARCH_MULTIARCH}")
  set(sysroot "/usr/${DIVIDE_ARCH_TRIPLET}")
  if(EXISTS "${multiarch}/libc.so.6" AND EXISTS "${multiarch}/libstdc++.so.6")
    set(${out} "${DIVIDE_QEMU}" PARENT_SCOPE)
  else()
    set(${out} "${DIVIDE_QEMU}" -L "${sysroot}" -E "LD_LIBRARY_PATH=${sysroot}/lib" PARENT_SCOPE)
  endif()
endfunction()

# Sets CMAKE_CROSSCOMPILING_EMULATOR for a cross build for another
# architecture than the machine's own (which needs none): the one given on
# the command line, else the row's qemu-user (divide_qemu), either by its
# full path. With REQUIRED, a cross build left without one is an error that
# says what to do.
function(divide_emulator)
  cmake_parse_arguments(PARSE_ARGV 0 arg "REQUIRED" "" "")
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  divide_host_architecture()
  if(DIVIDE_ARCH_FOUND AND DIVIDE_ARCH_DEBIAN STREQUAL DIVIDE_HOST_DEBIAN)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
    list(POP_FRONT emulator program)
    if(NOT IS_ABSOLUTE "${program}")
      find_program(path "${program}" NO_CACHE)
      if(path)
        set(CMAKE_CROSSCOMPILING_EMULATOR "${path}" ${emulator} PARENT_SCOPE)
      elseif(arg_REQUIRED)
        message(FATAL_ERROR "The emulator ${program} (CMAKE_CROSSCOMPILING_EMULATOR) is not found.")
      endif()
    endif()
    return()
  endif()
  if(DIVIDE_ARCH_FOUND)
    divide_qemu(emulator)
    if(emulator)
      set(CMAKE_CROSSCOMPILING_EMULATOR "${emulator}" PARENT_SCOPE)
      return()
    endif()
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Tools.cmake)
    divide_debian_package(package "${DIVIDE_ARCH_QEMU}")
    set(remedy "install ${DIVIDE_ARCH_QEMU} (Debian: ${package})")
  else()
    set(remedy "name the emulator that runs its programs here with -DCMAKE_CROSSCOMPILING_EMULATOR")
  endif()
  if(arg_REQUIRED)
    message(FATAL_ERROR "The tests of a cross build for '${CMAKE_LIBRARY_ARCHITECTURE}' run under an "
      "emulator: ${remedy}, or configure with -DBUILD_TESTING=OFF to build without tests.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  # The words after the script: cmake -P FILE native debian.
  include(${CMAKE_CURRENT_LIST_DIR}/ScriptWords.cmake)
  divide_script_words(words)
  list(LENGTH words count)
  set(usage "usage: cmake -P cmake/Architectures.cmake [release|port|native|<debian>] [COLUMN...], "
    "or emulator <debian> [<root>]")
  if(words MATCHES "^emulator(;|$)")
    if(count LESS 2 OR count GREATER 3)
      message(FATAL_ERROR ${usage})
    endif()
    list(GET words 1 debian)
    # ROOT only with a root: CMake 3.31 warns of a keyword given an empty value (CMP0174).
    set(root "")
    if(count EQUAL 3)
      list(GET words 2 root)
      set(root ROOT "${root}")
    endif()
    divide_architecture(DEBIAN "${debian}")
    if(NOT DIVIDE_ARCH_FOUND)
      message(FATAL_ERROR "cmake/architectures.txt has no architecture ${debian}")
    endif()
    divide_host_architecture()
    set(text "")
    if(NOT debian STREQUAL DIVIDE_HOST_DEBIAN)
      divide_qemu(emulator ${root})
      if(NOT emulator)
        include(${CMAKE_CURRENT_LIST_DIR}/Tools.cmake)
        divide_debian_package(package "${DIVIDE_ARCH_QEMU}")
        message(FATAL_ERROR "${DIVIDE_ARCH_QEMU} is not found (Debian: ${package})")
      endif()
      list(JOIN emulator " " text)
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${text}")
    return()
  endif()

  # The rows first, then the columns, each by its name.
  set(selector "")
  set(columns "")
  foreach(word IN LISTS words)
    string(TOUPPER "${word}" column)
    if(column IN_LIST DIVIDE_ARCHITECTURE_COLUMNS)
      list(APPEND columns ${column})
    elseif(selector STREQUAL "" AND columns STREQUAL "" AND word MATCHES "^[a-z0-9]+$")
      set(selector "${word}")
    else()
      message(FATAL_ERROR ${usage})
    endif()
  endforeach()
  if(selector STREQUAL "" OR selector MATCHES "^(release|port)$")
    divide_architecture_rows(rows ${selector})
  else()
    set(debian "${selector}")
    if(selector STREQUAL "native")
      divide_host_architecture()
      if(NOT DIVIDE_HOST_DEBIAN)
        include(${CMAKE_CURRENT_LIST_DIR}/Tools.cmake)
        divide_debian_package(package dpkg)
        message(FATAL_ERROR "dpkg --print-architecture names no architecture: is this a Debian "
          "machine? (Debian: ${package})")
      endif()
      set(debian "${DIVIDE_HOST_DEBIAN}")
    endif()
    divide_architecture(DEBIAN "${debian}")
    if(NOT DIVIDE_ARCH_FOUND AND selector STREQUAL "native")
      message(FATAL_ERROR "cmake/architectures.txt has no row for this machine's architecture, "
        "${debian} (dpkg --print-architecture)")
    elseif(NOT DIVIDE_ARCH_FOUND)
      message(FATAL_ERROR "cmake/architectures.txt has no architecture ${debian}")
    endif()
    set(fields "")
    foreach(column IN LISTS DIVIDE_ARCHITECTURE_COLUMNS)
      list(APPEND fields "${DIVIDE_ARCH_${column}}")
    endforeach()
    list(JOIN fields " " rows)
  endif()
  if(columns)
    divide_architecture_columns(rows "${rows}" ${columns})
  endif()
  list(JOIN rows "\n" text)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${text}")
endif()
