# SPDX-License-Identifier: ISC
# `cpack -G DEB` in a build tree makes a .deb that installs the bundle into /usr/<LV2_INSTALL_DIR>
# (/usr/lib/lv2 with the default prefix), with the licence as its copyright file and Depends
# worked out from what the two modules link.
# A bundle installed elsewhere (~/.lv2) leaves the prefix alone, the licence included.
if(NOT IS_ABSOLUTE "${LV2_INSTALL_DIR}")
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelvorande-lv2 RENAME copyright)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvorande-lv2)
set(CPACK_PACKAGE_VENDOR "Kelvorande developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-chain keyed stereo ducker LV2 plug-in with an X11 UI")
set(CPACK_PACKAGE_DESCRIPTION "The bundle holds a ducker effect, which lowers a stereo source while
a stereo side-chain key is above a threshold (with KeyPass, a host bypass and factory presets),
and its X11 UI, which shows ten seconds of the key, source and output levels and the gain
reduction.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelvorande developers")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
