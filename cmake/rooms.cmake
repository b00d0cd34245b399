# SPDX-License-Identifier: ISC
# The UI's folders of src/ as targets of their own, each seeing only the folders it stands on.
#
#   kelvorande_room(<folder> [STATIC] SOURCES <files...> [LIBS <libraries...>])
#
# builds src/<folder> into the target <folder> (an object library, or a static one), compiled as
# the modules are (position-independent, hidden). It links the targets of the folders that its row
# of the layer table (layers.txt) names, and LIBS, which its headers need as well. Its include
# root holds <folder> alone, as a link into src/, so that `#include "<folder>/..."` is found there
# and a folder that is neither this one nor one it stands on is not found at all. The sources, as
# full paths, are appended to the global property KELVORANDE_ROOM_SOURCES (the fuzz targets build
# them again).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/layers.txt KELVORANDE_LAYERS REGEX "^[a-z]+:")

function(kelvorande_room folder)
  cmake_parse_arguments(PARSE_ARGV 1 R "STATIC" "" "SOURCES;LIBS")
  set(found FALSE)
  foreach(line ${KELVORANDE_LAYERS})
    if(line MATCHES "^${folder}:(.*)$")
      string(STRIP "${CMAKE_MATCH_1}" row)
      separate_arguments(row UNIX_COMMAND "${row}")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "kelvorande_room: src/${folder} has no row in layers.txt")
  endif()
  set(root ${PROJECT_BINARY_DIR}/rooms/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  list(TRANSFORM R_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/${folder}/)
  if(R_STATIC)
    add_library(${folder} STATIC ${R_SOURCES})
  else()
    add_library(${folder} OBJECT ${R_SOURCES})
  endif()
  target_include_directories(${folder} PUBLIC ${root})
  target_link_libraries(${folder} PUBLIC ${row} ${R_LIBS} PRIVATE kelvorande_warnings)
  set_target_properties(${folder} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY KELVORANDE_ROOM_SOURCES ${R_SOURCES})
endfunction()
