# SPDX-License-Identifier: ISC
# The UI's folders of src/ as targets of their own, each seeing only the folders it stands on.
#
#   kelvorande_room(<folder> [STATIC] SOURCES <files...> [USES <targets...>])
#
# builds src/<folder> into the target <folder> (an object library, or a static one), compiled as
# the modules are (position-independent, hidden). Its include root holds <folder> alone, as a
# link into src/, so that `#include "<folder>/..."` is found there and a folder that is neither
# this one nor one of USES (and what they stand on) is not found at all. USES carries the
# libraries that its headers need as well. The sources, as full paths, are appended to the global
# property KELVORANDE_ROOM_SOURCES (the fuzz targets build them again).
function(kelvorande_room folder)
  cmake_parse_arguments(PARSE_ARGV 1 R "STATIC" "" "SOURCES;USES")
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
  target_link_libraries(${folder} PUBLIC ${R_USES} PRIVATE kelvorande_warnings)
  set_target_properties(${folder} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY KELVORANDE_ROOM_SOURCES ${R_SOURCES})
endfunction()
