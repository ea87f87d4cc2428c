# Prints the date of the newest entry of the Debian changelog CHANGELOG, in
# seconds since 1970, as configure reads CHANGELOG's for the release date.
#   cmake -D CHANGELOG=<file> -P tests/release/changelog_epoch.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Changelog.cmake)
divide_changelog_epoch(epoch "${CHANGELOG}")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${epoch}")
