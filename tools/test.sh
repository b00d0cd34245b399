#!/bin/sh
# SPDX-License-Identifier: ISC
# Builds with warnings as errors and runs every test; then runs the suite again built with
# AddressSanitizer + UndefinedBehaviorSanitizer and with ThreadSanitizer, and builds the whole
# tree with clang to run the fuzz targets for a bounded number of inputs. Tests that need an X
# server start their own Xvfb; tests that touch the machine-wide meter file run in a private
# /dev/shm (as root; elsewhere they are skipped).
#
# Usage: tools/test.sh [PHASE...] runs the named phases only, in the order given:
#   format  the tracked C++ files as .clang-format has them, every source file's licence line
#   quick   gcc, warnings as errors: every test
#   asan    the same under AddressSanitizer + UndefinedBehaviorSanitizer, assertions on (without e2e)
#   tsan    the same under ThreadSanitizer (without e2e)
#   fuzz    clang, warnings as errors: the fuzz targets
# Without one it runs all of them. KELVORANDE_JOBS sets the build's and ctest's parallelism
# (default: every core); KELVORANDE_REQUIRE_ALL=1 fails every test that cannot run here.
set -eu
cd "$(dirname "$0")/.."
all="format quick asan tsan fuzz"
phases=${*:-$all}
for p in $phases; do
  case " $all " in
    *" $p "*) ;;
    *) echo "unknown phase '$p' (phases: $all)" >&2 && exit 2 ;;
  esac
done
# The real-host tests and the package's linters, which only the quick phase runs, need Ardour,
# lintian and hardening-check as well.
case " $phases " in
  *" quick "*) ./tools/install-deps.sh --test-hosts --test-linters ;;
  *) ./tools/install-deps.sh ;;
esac
jobs=${KELVORANDE_JOBS:-$(nproc)}
started=$(date +%s)
phase() {
  printf '\n==== %s (at %ss)\n' "$1" "$(($(date +%s) - started))"
}

# Every sanitizer stops at its first report. The suppressions name third-party libraries only.
sanitizers="$PWD/tools/sanitizers"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$sanitizers/tsan.supp"

for p in $phases; do
  case $p in
    format)
      phase "clang-format: the tracked C++ files; licence lines"
      ./tools/check-format.sh
      ;;
    quick)
      phase "gcc, warnings as errors: every test"
      cmake -S . -B build -DKELVORANDE_WERROR=ON
      cmake --build build -j"$jobs"
      ctest --no-tests=error --test-dir build --output-on-failure -j"$jobs"
      ;;
    # The sanitizer passes leave out only the end-to-end tests, whose hosts (jalv under jackd,
    # Ardour) are not instrumented and which the first pass has already run.
    # The one build without NDEBUG, so that every assert and death test runs.
    asan)
      phase "AddressSanitizer + UndefinedBehaviorSanitizer, assertions on"
      cmake -S . -B build-asan -DKELVORANDE_WERROR=ON -DKELVORANDE_SANITIZE=address,undefined \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g"
      cmake --build build-asan -j"$jobs"
      ctest --no-tests=error --test-dir build-asan --output-on-failure -j"$jobs" -LE e2e
      ;;
    tsan)
      phase "ThreadSanitizer"
      cmake -S . -B build-tsan -DKELVORANDE_WERROR=ON -DKELVORANDE_SANITIZE=thread
      cmake --build build-tsan -j"$jobs"
      ctest --no-tests=error --test-dir build-tsan --output-on-failure -j"$jobs" -LE e2e
      ;;
    # clang builds everything (so the tree keeps compiling with it) and runs the fuzz targets,
    # which bring their own AddressSanitizer + UndefinedBehaviorSanitizer.
    fuzz)
      phase "clang, warnings as errors: fuzz targets"
      cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKELVORANDE_WERROR=ON -DKELVORANDE_FUZZ=ON
      cmake --build build-fuzz -j"$jobs"
      ctest --no-tests=error --test-dir build-fuzz --output-on-failure -j"$jobs" -L fuzz
      ;;
  esac
done
