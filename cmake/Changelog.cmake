# The release's changelog entries.
#
#   cmake -P cmake/Changelog.cmake [YYYY-MM-DD] "What changed."
#     writes the new version's entries, with that date (default today, UTC)
#     and the text: dch's (devscripts, dated by faketime) at the top of
#     CHANGELOG and packaging/debian/changelog, and its own in the
#     %changelog of the RPM build recipe, packaging/divide.spec.in. The
#     version, the package release and the maintainer are those of
#     CMakeLists.txt. A day that does not exist, or one before the newest
#     entry's, is refused and nothing is written.
#   divide_changelog_epoch(<var> <changelog>)
#     sets <var> to the date of the newest entry of a Debian changelog, in
#     seconds since 1970: the release date, as the build states it, where
#     no dpkg may be at hand to read it.
#   divide_utc(<var> <format> <epoch>)
#     sets <var> to <epoch> written in UTC by <format> (string(TIMESTAMP)'s).

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Sets <out> to <epoch>, in seconds since 1970, written in UTC by <format>
# (string(TIMESTAMP)'s), through SOURCE_DATE_EPOCH; the caller's is given
# back as it was: set, or not set at all (clang 19 refuses to compile under
# an empty one).
function(divide_utc out format epoch)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  string(TIMESTAMP text "${format}" UTC)
  if(DEFINED saved)
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  else()
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets <out> to the seconds since 1970 of a UTC time written YYYYMMDDhhmmss,
# or to nothing if there is no such time (2026-02-30): the days since
# 1970-01-01 counted in years that begin in March, so that a leap day ends
# its year, and the result written back by CMake's own calendar, which must
# give the same.
function(divide_epoch out stamp)
  if(NOT stamp MATCHES "^([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])([0-9][0-9])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "not a time YYYYMMDDhhmmss: ${stamp}")
  endif()
  math(EXPR year "${CMAKE_MATCH_1} - (14 - ${CMAKE_MATCH_2}) / 12")
  math(EXPR epoch "(365 * ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400
    + (153 * ((${CMAKE_MATCH_2} + 9) % 12) + 2) / 5 + ${CMAKE_MATCH_3} - 719469) * 86400
    + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  divide_utc(back "%Y%m%d%H%M%S" ${epoch})
  if(NOT back STREQUAL stamp)
    set(epoch "")
  endif()
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()

function(divide_changelog_epoch out changelog)
  file(STRINGS "${changelog}" trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES
     ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog}: the newest entry's last line has no date as Debian writes it: ${trailer}")
  endif()
  # Each field kept: every regex command sets CMAKE_MATCH_* anew. The
  # zone's offset is how far the local time is ahead of UTC; a month of no
  # name is 0.
  set(day "${CMAKE_MATCH_1}")
  set(year "${CMAKE_MATCH_3}")
  set(time "${CMAKE_MATCH_4}${CMAKE_MATCH_5}${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  string(FIND "JanFebMarAprMayJunJulAugSepOctNovDec" "${CMAKE_MATCH_2}" month)
  math(EXPR month "(${month} + 3) / 3")
  foreach(field month day)
    if(${field} MATCHES "^[0-9]$")
      set(${field} "0${${field}}")
    endif()
  endforeach()
  divide_epoch(local "${year}${month}${day}${time}")
  if(local STREQUAL "")
    message(FATAL_ERROR "${changelog}: the newest entry's date does not exist: ${trailer}")
  endif()
  math(EXPR epoch "${local} - ${offset}")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(top "${CMAKE_CURRENT_LIST_DIR}/..")
  include(${CMAKE_CURRENT_LIST_DIR}/ScriptWords.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/Tools.cmake)
  divide_script_words(words)
  list(LENGTH words count)
  if(count EQUAL 2)
    list(GET words 0 date)
    list(GET words 1 text)
  elseif(count EQUAL 1)
    string(TIMESTAMP date "%Y-%m-%d" UTC)
    list(GET words 0 text)
  else()
    message(FATAL_ERROR "usage: cmake -P cmake/Changelog.cmake [YYYY-MM-DD] \"What changed.\"")
  endif()
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "${date}: not a date YYYY-MM-DD")
  endif()
  # The day at 00:00 UTC, which must exist.
  divide_epoch(epoch "${CMAKE_MATCH_1}${CMAKE_MATCH_2}${CMAKE_MATCH_3}000000")
  if(epoch STREQUAL "")
    message(FATAL_ERROR "${date}: there is no such day")
  endif()
  if(text STREQUAL "" OR text MATCHES "\n")
    message(FATAL_ERROR "the text is one line of what changed")
  endif()
  foreach(tool dch faketime)
    find_program(tool_${tool} ${tool} NO_CACHE)
    if(NOT tool_${tool})
      divide_missing(${tool} "the changelog writer runs it")
    endif()
  endforeach()

  # The release's facts, from CMakeLists.txt, their one place.
  file(READ "${top}/CMakeLists.txt" lists)
  foreach(fact "project\\(divide VERSION ([^ )]+)" "set\\(DIVIDE_PACKAGE_RELEASE ([^ )]+)\\)"
               "set\\(DIVIDE_MAINTAINER \"([^\"]+)\"\\)")
    if(NOT lists MATCHES "${fact}")
      message(FATAL_ERROR "CMakeLists.txt has no line ${fact}")
    endif()
    list(APPEND facts "${CMAKE_MATCH_1}")
  endforeach()
  list(GET facts 0 version)
  list(GET facts 1 package_release)
  list(GET facts 2 maintainer)

  # A release comes after the one before it, or on its day (UTC).
  foreach(changelog CHANGELOG packaging/debian/changelog)
    divide_changelog_epoch(newest "${top}/${changelog}")
    math(EXPR newest_day "${newest} / 86400 * 86400")
    if(epoch LESS newest_day)
      divide_utc(newest "%Y-%m-%d" ${newest})
      message(FATAL_ERROR "${date} comes before the newest entry of ${changelog}, of ${newest}")
    endif()
  endforeach()
  file(READ "${top}/CHANGELOG" upstream)
  if(upstream MATCHES "^divide \\(${version}\\)")
    message(FATAL_ERROR "CHANGELOG has an entry for ${version} already")
  endif()
  set(recipe "${top}/packaging/divide.spec.in")
  file(READ "${recipe}" old)
  string(FIND "${old}" "\n%changelog\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "${recipe} has no %changelog")
  endif()

  # `divide_dch(FILE VERSION TEXT)`: dch's new entry at 00:00 UTC of the
  # day, by the maintainer, whatever the caller's devscripts settings and
  # name; where it fails, CHANGELOG is put back as it was.
  function(divide_dch file version text)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env --unset=DEBFULLNAME "DEBEMAIL=${maintainer}" TZ=UTC
              ${tool_faketime} -f "${date} 00:00:00"
              ${tool_dch} --no-conf --changelog "${top}/${file}" --newversion "${version}"
              --distribution unstable --urgency medium --no-query -- "${text}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      file(WRITE "${top}/CHANGELOG" "${upstream}")
      message(FATAL_ERROR "dch failed on ${file} (above), and nothing is written")
    endif()
  endfunction()
  divide_dch(CHANGELOG "${version}" "${text}")
  divide_dch(packaging/debian/changelog "${version}-${package_release}" "New upstream release: ${text}")

  divide_utc(rpm_date "%a %b %d %Y" ${epoch})
  math(EXPR at "${at} + 12")
  string(SUBSTRING "${old}" 0 ${at} before)
  string(SUBSTRING "${old}" ${at} -1 after)
  file(WRITE "${recipe}" "${before}* ${rpm_date} ${maintainer} - ${version}-${package_release}\n- ${text}\n\n${after}")
  message(STATUS "The entries of ${version}, ${date}, in CHANGELOG, packaging/debian/changelog "
    "and packaging/divide.spec.in")
endif()
