# Run by cpack before it builds a package, on its staging folder: a Debian
# package takes the plain install in Debian's form. The manual page is
# gzipped, the licence becomes the machine-readable copyright file and the
# changelog is added (gzip -9n: smallest, no name or time inside). Every
# directory gets 0755, whatever the builder's umask made of it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(NOT CPACK_DIVIDE_GZIP)
  message(FATAL_ERROR "gzip not found: a Debian package needs it")
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_DIVIDE_DOCDIR}")
set(man "${root}/${CPACK_DIVIDE_MANDIR}/man1")
set(plain OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

execute_process(COMMAND "${CPACK_DIVIDE_GZIP}" -9n "${man}/divide.1" COMMAND_ERROR_IS_FATAL ANY)

# LICENSE holds the one copy of the text; Debian wants it indented, with a
# lone dot for each blank line.
file(READ "${doc}/LICENSE" license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])" matched "${license}")
if(NOT matched)
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
endif()
set(DIVIDE_COPYRIGHT "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " DIVIDE_LICENSE_TEXT " ${text}")
configure_file("${CPACK_DIVIDE_PACKAGING}/copyright.in" "${doc}/copyright" @ONLY)
file(REMOVE "${doc}/LICENSE")

execute_process(COMMAND "${CPACK_DIVIDE_GZIP}" -9n -c "${CPACK_DIVIDE_PACKAGING}/changelog"
                OUTPUT_FILE "${doc}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${doc}/copyright" "${doc}/changelog.gz" PERMISSIONS ${plain})

file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_DIRECTORY "${path}")
    file(CHMOD "${path}" PERMISSIONS ${plain} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
  endif()
endforeach()
