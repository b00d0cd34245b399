#!/bin/sh
# SPDX-License-Identifier: ISC
# Installs the Debian packages (12 or 13) that building, running and testing need. Idempotent: it
# asks apt only when something is missing. --test-hosts adds the LV2 hosts that only the end-to-end
# tests run (Ardour), and --test-linters the linters that only the package's test runs (lintian,
# and devscripts for hardening-check); the preview needs neither. --test-hosts also brings the
# window manager (openbox) under which a minimised plug-in window is measured by hand (see
# docs/performance.md).
set -eu
# file: cpack's dpkg-shlibdeps step, which works out the .deb's Depends, finds the modules with it.
# clang-format-19: the one the format check runs, in Debian 12 and 13 alike (clang-format 14 and 19
# lay out some of our code differently, whatever the options).
# libclang-rt-dev: the sanitizer and fuzzer runtimes of the release's own clang, whatever its
# version.
packages="build-essential cmake pkg-config clang clang-format-19 binutils file util-linux mount
  libx11-dev libx11-xcb-dev libxcb1-dev libcairo2-dev lv2-dev libxtst-dev libxdamage-dev
  libgtest-dev libbenchmark-dev xvfb fonts-dejavu-core lilv-utils sordi
  jalv jackd2 libclang-rt-dev llvm liblilv-dev"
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
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
updated=0
# jack_simple_client, with which the jalv test plays its key, comes with jackd2 up to Debian 12
# and in a package of its own from Debian 13 on, asked for where the release has it. apt's lists
# tell; where there are none yet (a fresh image), they are fetched first.
if ! installed jack-example-tools; then
  apt-cache show clang >/dev/null 2>&1 || { $as_root apt-get update -qq && updated=1; }
  if apt-cache show jack-example-tools >/dev/null 2>&1; then
    packages="$packages jack-example-tools"
  fi
fi
missing=""
for p in $packages; do
  installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
[ "$updated" -eq 1 ] || $as_root apt-get update -qq
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
