# What configure needs and lacks, named with its Debian package from
# packaging/tools.txt, the one list of them, as its one reader
# packaging/tools.sh finds it.
#
#   divide_debian_package(<var> <tool>)
#     sets <var> to the Debian package of <tool> (a command, or a file's
#     absolute path), the list's placeholders matched too; empty if none,
#     or where there is no sh to ask.
#   divide_missing(<tool> <what needs it>...)
#     stops configure: <tool> is not found, and which package has it.

function(divide_debian_package out tool)
  set(package "")
  find_program(_divide_sh sh)
  if(_divide_sh)
    execute_process(COMMAND "${_divide_sh}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/tools.sh"
                            package "${tool}"
      OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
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
