# SPDX-License-Identifier: ISC
# Debian's usual hardening for the two modules that the package ships (and the code compiled into
# them), in every optimised build (RelWithDebInfo, the default, Release and MinSizeRel): a stack
# protector, stack clash protection, control-flow protection where the compiler has it for the
# target (x86), fortified libc calls, and a read-only global offset table bound at load time. The
# tests and benchmarks run that same code. A sanitized build, which is no package, goes without:
# its sanitizers check more than the hardening would.
# On Debian 12 the modules carry the control-flow instructions but not the ELF note that turns
# them on, since the C library's start files (crti.o, crtn.o) lack it and the linker then drops it.
include(CheckCXXCompilerFlag)
add_library(kelvorande_hardening INTERFACE)
if(NOT KELVORANDE_SANITIZE)
  set(optimised "$<NOT:$<CONFIG:Debug>>")
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "KELVORANDE_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      target_compile_options(kelvorande_hardening INTERFACE $<${optimised}:${flag}>)
    endif()
  endforeach()
  # Fortification needs the optimiser; -U first, in case the compiler defines its own level.
  target_compile_options(kelvorande_hardening INTERFACE
    $<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
  target_link_options(kelvorande_hardening INTERFACE $<${optimised}:LINKER:-z,relro,-z,now>)
endif()

# The shipped modules and the object libraries whose code they hold.
foreach(target kelvorande_ui ui_core raster ${UI_ROOMS} kelvorande_ducker ducker_core)
  target_link_libraries(${target} PRIVATE kelvorande_hardening)
endforeach()
