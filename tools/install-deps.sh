#!/bin/sh
# SPDX-License-Identifier: ISC
# Installs the Debian 12 packages that building, running and testing need. Idempotent: it asks
# apt only when something is missing. --test-hosts adds the LV2 hosts that only the end-to-end
# tests run (Ardour), and --test-linters the linters that only the package's test runs (lintian,
# and devscripts for hardening-check); the preview needs neither. --test-hosts also brings the
# window manager (openbox) under which a minimised plug-in window is measured by hand (see
# docs/performance.md).
set -eu
# file: cpack's dpkg-shlibdeps step, which works out the .deb's Depends, finds the modules with it.
packages="build-essential cmake pkg-config clang clang-format binutils file util-linux mount
  libx11-dev libx11-xcb-dev libxcb1-dev libcairo2-dev lv2-dev libxtst-dev libxdamage-dev
  libgtest-dev libbenchmark-dev xvfb fonts-dejavu-core lilv-utils sordi
  jalv jackd2 libclang-rt-14-dev llvm liblilv-dev"
for arg in "$@"; do
  case "$arg" in
    --test-hosts) packages="$packages ardour openbox" ;;
    --test-linters) packages="$packages lintian devscripts" ;;
    *)
      echo "usage: $0 [--test-hosts] [--test-linters]" >&2
      exit 2
      ;;
  esac
done
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
echo "installing:$missing"
$as_root apt-get update -qq
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
