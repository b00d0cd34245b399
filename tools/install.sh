#!/bin/sh
# SPDX-License-Identifier: ISC
# Builds the bundle and installs it where LV2 hosts look, in one of two ways:
#   tools/install.sh deb    as a Debian package: the bundle in /usr/lib/lv2, installed with apt
#   tools/install.sh user   for this user alone: the bundle in ~/.lv2
# Either way it first installs what the build needs (tools/install-deps.sh), and it asks apt
# through sudo unless run as root. KELVORANDE_MAINTAINER ("Your Name <you@example.org>") names the
# package's Maintainer; without it the package names the project, which has no address.
set -eu
cd "$(dirname "$0")/.."
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
case ${1:-} in
  deb)
    ./tools/install-deps.sh
    cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKELVORANDE_TESTS=OFF \
      ${KELVORANDE_MAINTAINER:+"-DKELVORANDE_MAINTAINER=$KELVORANDE_MAINTAINER"}
    cmake --build build-release -j"$(nproc)"
    (cd build-release && cpack -G DEB)
    # The one package that cpack has just made: its name carries the version and architecture.
    package=$(ls -t build-release/kelvorande-lv2_*.deb | head -n 1)
    $as_root apt install "./$package"
    ;;
  user)
    ./tools/install-deps.sh
    cmake -S . -B build -DLV2_INSTALL_DIR="$HOME/.lv2"
    cmake --build build -j"$(nproc)"
    cmake --install build
    ;;
  *)
    echo "usage: $0 deb|user" >&2
    exit 2
    ;;
esac
