# Writes the RPM build recipe of the source archive: packaging/divide.spec.in
# with the build's version, package release and summary filled in, and the
# long description of packaging/debian/control, which dpkg reads as it
# stands: its Description's lines after the first, each less its leading
# blank, " ." an empty line.
# Usage: cmake -D VERSION=V -D PACKAGE_RELEASE=R -D SUMMARY=S -D OUT=FILE
#          -P packaging/rpm-recipe.cmake
foreach(name VERSION PACKAGE_RELEASE SUMMARY OUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "rpm-recipe.cmake: no -D ${name}=...")
  endif()
endforeach()
file(READ ${CMAKE_CURRENT_LIST_DIR}/debian/control control)
if(NOT control MATCHES "\nDescription: [^\n]*\n(( [^\n]*\n)+)")
  message(FATAL_ERROR "packaging/debian/control has no Description with a long description")
endif()
string(REPLACE "\n " "\n" LONG_DESCRIPTION "\n${CMAKE_MATCH_1}")
string(REPLACE "\n.\n" "\n\n" LONG_DESCRIPTION "${LONG_DESCRIPTION}")
string(STRIP "${LONG_DESCRIPTION}" LONG_DESCRIPTION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/divide.spec.in "${OUT}" @ONLY)
