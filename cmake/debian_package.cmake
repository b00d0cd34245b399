# SPDX-License-Identifier: ISC
# `cpack -G DEB` in a build tree makes a .deb that installs the bundle into /usr/<LV2_INSTALL_DIR>
# (/usr/lib/lv2 with the default prefix), with the licence as its copyright file, a changelog
# made from NEWS and Depends worked out from what the two modules link.
# A bundle installed elsewhere (~/.lv2) leaves the prefix alone, the licence and the changelog
# included.
include(${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake)
set(CPACK_PACKAGE_NAME kelvorande-lv2)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelvorande developers")
# The changelog's trailers must hold an address; the project has none, so they sign with one that
# RFC 2606 keeps from ever reaching anyone.
set(changelog_signature "Kelvorande developers <unset@maintainer.invalid>")
if(NOT IS_ABSOLUTE "${LV2_INSTALL_DIR}")
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME copyright)
  kelvorande_debian_changelog(${PROJECT_SOURCE_DIR}/NEWS ${CPACK_PACKAGE_NAME}
    "${changelog_signature}" ${CMAKE_BINARY_DIR}/changelog)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "Kelvorande developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-chain keyed stereo ducker LV2 plug-in with an X11 UI")
set(CPACK_PACKAGE_DESCRIPTION "The bundle holds a ducker effect, which lowers a stereo source while
a stereo side-chain key is above a threshold (with KeyPass, a host bypass and factory presets),
and its X11 UI, which shows ten seconds of the key, source and output levels and the gain
reduction.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
