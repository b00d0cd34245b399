// SPDX-License-Identifier: ISC
// Tests that touch the machine-wide meter file run in a mount namespace of their own, with a
// fresh tmpfs on /dev/shm, so parallel runs never see each other's file.
#pragma once

#include "cannot_run_here.hpp"
#include "private_shm_mount.hpp"

#include <string>

namespace kelvorande::test {

// Skips the current test unless the process has its private /dev/shm (fails it instead under
// KELVORANDE_REQUIRE_ALL).
#define REQUIRE_PRIVATE_SHM()                                \
  do {                                                       \
    std::string why_;                                        \
    if (!::kelvorande::enter_private_shm(&why_)) {           \
      CANNOT_RUN_HERE("needs a private /dev/shm: " << why_); \
    }                                                        \
  } while (0)

} // namespace kelvorande::test
