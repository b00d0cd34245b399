#!/bin/sh
# Builds with warnings as errors and runs every test. Tests that need an X server start their own
# Xvfb; tests that touch the machine-wide meter file run in a private /dev/shm (as root).
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -DKELVORANDE_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
