// SPDX-License-Identifier: ISC
// A test that cannot run on this machine (no Xvfb, no private /dev/shm) reports itself skipped,
// which ctest counts as neither passed nor failed. With KELVORANDE_REQUIRE_ALL set (to anything
// but 0) it fails instead, so a machine that lost what the tests need cannot pass by skipping.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace kelvorande::test {

// Whether KELVORANDE_REQUIRE_ALL is set to anything but 0.
bool require_all() noexcept;

// For a test environment's set-up, where gtest would report a skip as every test passed (and a
// failure as every test skipped): prints the reason and ends the process with 77, which ctest
// counts as skipped, or with 1 under the switch.
[[noreturn]] void cannot_run_binary_here(const std::string& why);

} // namespace kelvorande::test

// Ends the current test as skipped or, under the switch, as failed. The failure's text must not
// contain gtest's skip marker, which ctest takes for a skip whatever the exit status.
#define CANNOT_RUN_HERE(message)                                                           \
  do {                                                                                     \
    if (::kelvorande::test::require_all()) {                                               \
      GTEST_FAIL() << "cannot run here, and KELVORANDE_REQUIRE_ALL wants every test run: " \
                   << message;                                                             \
    }                                                                                      \
    GTEST_SKIP() << message;                                                               \
  } while (0)
