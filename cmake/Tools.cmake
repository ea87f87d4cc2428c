# What configure needs and lacks, named with its Debian package from
# cmake/tools.txt, the list of every tool the project uses (the scripts
# read it through packaging/tools.sh).
#
#   divide_debian_package(<var> <tool>)
#     sets <var> to the Debian package of <tool> (a command, or a file's
#     absolute path), by each row's tool as a pattern: <triplet> a GNU
#     triplet of Linux, filled into the package too, <qemu> a qemu-user
#     program; empty if no row has it.
#   divide_missing(<tool> <what needs it>...)
#     stops configure: <tool> is not found, and which package has it.
#   cmake -P cmake/Tools.cmake <tool>
#     prints the Debian package of <tool>, for the build's own scripts.

function(divide_debian_package out tool)
  set(package "")
  file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tools.txt" rows REGEX "^[^# \t]")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^([^ \t]+)[ \t]+([^ \t]+)" fields "${row}")
    set(row_package "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "([][+.*?^$(){}|\\])" "\\\\\\1" pattern "${CMAKE_MATCH_1}")
    string(REPLACE "<triplet>" "([a-z0-9_]+-linux-[a-z0-9_]+)" pattern "${pattern}")
    string(REPLACE "<qemu>" "qemu-[a-z0-9_]+" pattern "${pattern}")
    if(tool MATCHES "^${pattern}$")
      string(REPLACE "<triplet>" "${CMAKE_MATCH_1}" package "${row_package}")
      break()
    endif()
  endforeach()
  set(${out} "${package}" PARENT_SCOPE)
endfunction()

function(divide_missing tool)
  divide_debian_package(package "${tool}")
  if(package)
    set(package " (Debian: ${package})")
  endif()
  list(JOIN ARGN "" what)
  message(FATAL_ERROR "${tool} not found${package}: ${what}.")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  include(${CMAKE_CURRENT_LIST_DIR}/ScriptWords.cmake)
  divide_script_words(words)
  list(LENGTH words count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "usage: cmake -P cmake/Tools.cmake <tool>")
  endif()
  divide_debian_package(package "${words}")
  if(NOT package)
    message(FATAL_ERROR "cmake/tools.txt has no row for ${words}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${package}")
endif()
