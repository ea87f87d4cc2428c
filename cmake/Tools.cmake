# What configure needs and lacks, named with its Debian package from
# packaging/tools.txt, the one list of them (packaging/tools.sh reads it
# for the scripts).
#
#   divide_debian_package(<var> <tool>)
#     sets <var> to the Debian package of <tool> (a command, or a file's
#     absolute path), the list's placeholders matched too; empty if none.
#   divide_missing(<tool> <what needs it>...)
#     stops configure: <tool> is not found, and which package has it.

function(divide_debian_package out tool)
  file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/tools.txt" lines REGEX "^[^#]")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 3)
      continue()
    endif()
    list(GET fields 0 name)
    list(GET fields 1 package)
    # <triplet> stands for a GNU triplet of Linux, <qemu> for a qemu-user program.
    string(REGEX REPLACE "([][+.*^$?|()])" "\\\\\\1" pattern "${name}")
    string(REPLACE "<triplet>" "([a-z0-9_]+-linux-[a-z0-9_]+)" pattern "${pattern}")
    string(REPLACE "<qemu>" "qemu-[a-z0-9_]+" pattern "${pattern}")
    if(tool MATCHES "^${pattern}$")
      string(REPLACE "<triplet>" "${CMAKE_MATCH_1}" package "${package}")
      set(${out} "${package}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(divide_missing tool)
  divide_debian_package(package "${tool}")
  if(package)
    set(package " (Debian: ${package})")
  endif()
  list(JOIN ARGN "" what)
  message(FATAL_ERROR "${tool} not found${package}: ${what}.")
endfunction()
