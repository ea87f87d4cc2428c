# The manual page, the changelog (both gzip -9n: smallest, no timestamp) and
# the licence in Debian's machine-readable form.

find_program(GZIP_PROGRAM gzip REQUIRED)

# The manual's date is the release date, whatever the clock says.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(_builder_epoch "$ENV{SOURCE_DATE_EPOCH}")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${DIVIDE_RELEASE_EPOCH})
string(TIMESTAMP DIVIDE_RELEASE_DATE "%Y-%m-%d" UTC)
if(DEFINED _builder_epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${_builder_epoch}")
else()
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
configure_file(man/divide.1.in divide.1 @ONLY)

# LICENSE holds the one copy of the text; Debian wants it indented, with a
# lone dot for each blank line.
file(READ LICENSE _license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])" _matched "${_license}")
if(NOT _matched)
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
endif()
set(DIVIDE_COPYRIGHT "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" _text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " DIVIDE_LICENSE_TEXT " ${_text}")
configure_file(packaging/copyright.in copyright @ONLY)

add_custom_command(OUTPUT divide.1.gz
  COMMAND ${GZIP_PROGRAM} -9n -c divide.1 > divide.1.gz
  DEPENDS ${PROJECT_BINARY_DIR}/divide.1)
add_custom_command(OUTPUT changelog.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > changelog.gz
  DEPENDS packaging/changelog)
add_custom_target(documents ALL DEPENDS divide.1.gz changelog.gz)

install(FILES ${PROJECT_BINARY_DIR}/divide.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
