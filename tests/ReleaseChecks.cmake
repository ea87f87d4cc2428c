# The release's own policy, apart from the program's tests: the build a
# user gets, made afresh and installed, judged by the host's tools. Only
# with -DDIVIDE_RELEASE_CHECKS=ON (the presets, CI): a user's or a
# distribution's build runs none of them. They carry the label "release".
# Included by tests/CMakeLists.txt.

# The host's tools that these checks (and the manual page's) run: one that
# is missing stops configure, naming its Debian package, where a skip would
# hide the check.
set(release_tools dpkg-parsechangelog)
if(UNIX)
  list(APPEND release_tools hardening-check readelf groff mandoc)
endif()
foreach(tool IN LISTS release_tools)
  find_program(release_tool_${tool} "${tool}" NO_CACHE NO_CMAKE_SYSTEM_PATH)
  if(NOT release_tool_${tool})
    divide_missing("${tool}" "the release checks (DIVIDE_RELEASE_CHECKS, on in the presets) run it")
  endif()
endforeach()

# The Debian changelog's newest entry is this release, by its maintainer.
add_test(NAME changelog_is_this_release
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/changelog.sh ${PROJECT_SOURCE_DIR}/packaging/changelog
                 ${PROJECT_VERSION} ${DIVIDE_RELEASE_EPOCH} ${DIVIDE_MAINTAINER})
# And so is the Debian source package's, with its revision, whose control
# file names the same maintainer.
add_test(NAME debian_changelog_is_this_release
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/changelog.sh ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                 ${PROJECT_VERSION}-${DIVIDE_PACKAGE_RELEASE} ${DIVIDE_RELEASE_EPOCH} ${DIVIDE_MAINTAINER})
add_test(NAME debian_control_maintainer
         COMMAND grep -qxF "Maintainer: ${DIVIDE_MAINTAINER}" ${PROJECT_SOURCE_DIR}/packaging/debian/control)
set_tests_properties(changelog_is_this_release debian_changelog_is_this_release
                     PROPERTIES SKIP_RETURN_CODE 77)
# So is the RPM build recipe, which must write its version literally: the
# one file of packaging/ named after the project, as .ci/check-release finds
# it in the source archive.
file(GLOB rpm_recipe "${PROJECT_SOURCE_DIR}/packaging/${PROJECT_NAME}.*")
add_test(NAME rpm_recipe_is_this_release
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/rpm_recipe.sh "${rpm_recipe}"
                 ${PROJECT_VERSION} ${DIVIDE_PACKAGE_RELEASE} ${DIVIDE_RELEASE_EPOCH} ${DIVIDE_MAINTAINER})
# The release's files, as packaging/release-files.txt lists them: the
# README's Download section names exactly those, and every architecture of
# cmake/architectures.txt has its .deb.
set(release_files sh ${CMAKE_CURRENT_SOURCE_DIR}/release_files.sh)
add_test(NAME release_files_in_readme
         COMMAND ${release_files} readme ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/facts.sh)
add_test(NAME release_debs_every_architecture
         COMMAND ${release_files} debs ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/facts.sh ${CMAKE_COMMAND})

# The scripts around the build agree with the lists they read: the build
# machine's row, CONTRIBUTING's install lines and its architecture table.
foreach(check build-machine install-lines architectures)
  string(REPLACE "-" "_" name "${check}")
  add_test(NAME machinery_${name}
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/machinery.sh ${check} ${PROJECT_SOURCE_DIR})
endforeach()

# The build a user gets, made afresh from the source in a scratch tree, so
# that this tree's own settings (sanitizers, strict warnings) are not in its
# way; the tests after it check what it promises.
set(user_build sh ${CMAKE_CURRENT_SOURCE_DIR}/user_build.sh)
set(user_scratch ${CMAKE_CURRENT_BINARY_DIR}/user-build)
# It is built for this build's target, by the same toolchain file, or by the
# same settings given the Debian way (system, compilers, multiarch folder and
# emulator on the command line); the emulator's words stay one argument.
if(CMAKE_TOOLCHAIN_FILE)
  set(user_compiler "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
  if(DIVIDE_DEBIAN_ARCH)
    list(APPEND user_compiler "-DDIVIDE_DEBIAN_ARCH=${DIVIDE_DEBIAN_ARCH}")
  endif()
else()
  set(user_compiler "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}")
  if(CMAKE_CROSSCOMPILING)
    list(APPEND user_compiler "-DCMAKE_SYSTEM_NAME=${CMAKE_SYSTEM_NAME}"
         "-DCMAKE_SYSTEM_PROCESSOR=${CMAKE_SYSTEM_PROCESSOR}"
         "-DCMAKE_LIBRARY_ARCHITECTURE=${CMAKE_LIBRARY_ARCHITECTURE}")
    if(CMAKE_C_COMPILER)
      list(APPEND user_compiler "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}")
    endif()
  endif()
endif()
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  string(REPLACE ";" "\\;" words "${CMAKE_CROSSCOMPILING_EMULATOR}")
  list(APPEND user_compiler "-DCMAKE_CROSSCOMPILING_EMULATOR=${words}")
endif()
set(run_dialogue_test ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:dialogue_test>)

add_test(NAME user_build
         COMMAND ${user_build} setup ${user_scratch} ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND}
                 ${user_compiler})
add_test(NAME user_build_is_release COMMAND ${user_build} release ${user_scratch})
add_test(NAME user_install
         COMMAND ${user_build} install ${user_scratch} $<TARGET_FILE_NAME:divide> ${run_dialogue_test})
set(user_checks user_build_is_release user_install)
if(UNIX)
  add_test(NAME user_manual_substituted COMMAND ${user_build} manual ${user_scratch})
  add_test(NAME user_program_hardened COMMAND ${user_build} hardened ${user_scratch})
  list(APPEND user_checks user_manual_substituted user_program_hardened)
endif()
# Last, once every check of the installed files is done.
add_test(NAME user_uninstall COMMAND ${user_build} uninstall ${user_scratch})
set_tests_properties(user_build PROPERTIES FIXTURES_SETUP user_build TIMEOUT ${build_limit})
# The whole end-to-end suite in one test, under an emulator for a cross
# build: on two cores beside every other target's suite it outgrew the
# common limit (ppc64el: over 300 s).
set_tests_properties(user_install PROPERTIES TIMEOUT ${build_limit})
set_tests_properties(user_uninstall PROPERTIES FIXTURES_CLEANUP user_build)
set_tests_properties(${user_checks} PROPERTIES FIXTURES_REQUIRED user_build SKIP_RETURN_CODE 77)

# A distribution's build, with its own flags, on the machine's own compiler.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  foreach(step hardening-off fortify-kept)
    add_test(NAME packager_${step}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/packager_build.sh ${step}
                     ${CMAKE_CURRENT_BINARY_DIR}/packager-${step} ${PROJECT_SOURCE_DIR}
                     ${CMAKE_COMMAND} ${CMAKE_CXX_COMPILER})
    set_tests_properties(packager_${step} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${build_limit})
  endforeach()
endif()
