# SPDX-License-Identifier: ISC
# `cpack -G DEB` in a build tree makes a .deb that installs the bundle into /usr/<LV2_INSTALL_DIR>
# (/usr/lib/lv2 with the default prefix), with the licence as its copyright file, a changelog
# made from NEWS and Depends worked out from what the two modules link.
# A bundle installed elsewhere (~/.lv2) leaves the prefix alone, the licence and the changelog
# included.
include(${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake)
set(CPACK_PACKAGE_NAME kelvorande-lv2)
# Who answers for the package: a packager sets "Name <address>". Unset, the package names the
# project, which has no address (lintian then reports malformed-contact, and only that), and the
# changelog, whose trailers must hold an address, signs with one that RFC 2606 keeps from ever
# reaching anyone.
set(KELVORANDE_MAINTAINER "" CACHE STRING
  "The Debian package's Maintainer, \"Name <address>\" (unset: the project, without an address)")
if(KELVORANDE_MAINTAINER STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelvorande developers")
  set(changelog_signature "Kelvorande developers <unset@maintainer.invalid>")
elseif(KELVORANDE_MAINTAINER MATCHES "^[^<>,]*[^<>, ] <[^<>@ ]+@[^<> ]+>$")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVORANDE_MAINTAINER}")
  set(changelog_signature "${KELVORANDE_MAINTAINER}")
else()
  message(FATAL_ERROR "KELVORANDE_MAINTAINER is \"${KELVORANDE_MAINTAINER}\": a Debian "
    "Maintainer is \"Name <address>\", e.g. \"Jane Doe <jane@example.org>\"")
endif()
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
# The extended description, as Debian wants it: lines of at most 80 columns, "." for a blank.
set(CPACK_PACKAGE_DESCRIPTION "A ducker for LV2 hosts such as Ardour, Carla and jalv: while the key on its
side-chain inputs is above the threshold, it pulls the stereo source down by
a set amount, with attack and release times, so that music makes room for a
voice-over or a bass for the kick drum. With KeyPass on it adds the key to
its output as well, so one plug-in makes a whole voice-over mix. Four presets
come with it, and the host's bypass glides without a click.
.
Its window shows the last ten seconds of the key, source and output levels
over the gain reduction. Drag the threshold and amount lines in the graph or
turn the Threshold, Amount, Attack and Release knobs, and watch the ducking
follow.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
