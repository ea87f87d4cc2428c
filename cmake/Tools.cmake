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
