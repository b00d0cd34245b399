# SPDX-License-Identifier: ISC
# The package's Debian changelog, made from NEWS at configure time. NEWS holds one entry per
# version, newest first: a heading "kelvorande X.Y.Z (YYYY-MM-DD)" (the day it was released) or
# "kelvorande X.Y.Z (unreleased)", a blank line, and its "  * " items, wrapped as a Debian
# changelog wants them. A released entry becomes one for unstable, dated at the start of its day;
# the unreleased one becomes an UNRELEASED entry dated when the source last changed
# (SOURCE_DATE_EPOCH, else the last commit, else now).

# The date of the source as a Debian changelog writes it ("Mon, 21 Dec 2026 08:26:05 +0000").
function(kelvorande_source_date out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(when "@$ENV{SOURCE_DATE_EPOCH}")
  else()
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=@%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE when
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT when)
      string(TIMESTAMP when "@%s" UTC)
    endif()
  endif()
  execute_process(COMMAND date -u -R -d "${when}" OUTPUT_VARIABLE date
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

# Writes the changelog of package <package> from <news> as <out>.gz, compressed as Debian
# policy asks (gzip -9n, so it is the same from build to build). The entries' trailers name
# <maintainer>.
function(kelvorande_debian_changelog news package maintainer out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news})
  # One list item a line, blank ones kept; what a list would take apart is kept aside.
  file(READ ${news} content)
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "[" "${open}" content "${content}")
  string(REPLACE "]" "${close}" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(text "")
  set(entry "")
  # An entry is written out when the next heading or the end of NEWS is reached.
  macro(end_entry)
    if(entry)
      string(STRIP "${body}" body)
      string(APPEND text "${entry}\n\n  ${body}\n\n -- ${maintainer}  ${date}\n\n")
    endif()
  endmacro()
  foreach(line IN LISTS lines)
    if(line MATCHES "^kelvorande ([0-9][^ ]*) \\((.*)\\)$")
      set(version ${CMAKE_MATCH_1})
      set(when ${CMAKE_MATCH_2})
      end_entry()
      set(body "")
      if(when STREQUAL "unreleased")
        set(entry "${package} (${version}) UNRELEASED; urgency=medium")
        kelvorande_source_date(date)
      elseif(when MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
        set(entry "${package} (${version}) unstable; urgency=medium")
        execute_process(COMMAND date -u -R -d "${when}" OUTPUT_VARIABLE date
          OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      else()
        message(FATAL_ERROR "${news}: the entry of ${version} has neither a date (YYYY-MM-DD) "
          "nor \"unreleased\" in its heading")
      endif()
    elseif(line MATCHES "^kelvorande ")
      message(FATAL_ERROR "${news}: \"${line}\" is no heading \"kelvorande X.Y.Z (YYYY-MM-DD)\" "
        "or \"kelvorande X.Y.Z (unreleased)\"")
    elseif(entry)
      string(APPEND body "${line}\n")
    endif()
  endforeach()
  end_entry()
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open}" "[" text "${text}")
  string(REPLACE "${close}" "]" text "${text}")
  string(STRIP "${text}" text)
  file(WRITE ${out} "${text}\n")
  execute_process(COMMAND gzip -9nf ${out} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
