# SPDX-License-Identifier: ISC
# The export lock of a module that hosts dlopen: what it compiles is hidden by default, its version
# script `map` names the one entry point it exports (a change to the script relinks it), and the
# link leaves no symbol undefined for the host to supply. tests/check_exports.sh holds the result.
function(kelvorande_lock_exports target map)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  if(NOT KELVORANDE_SANITIZE)
    # With sanitizers the runtime comes from the host executable, so the module has undefined
    # symbols.
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()
