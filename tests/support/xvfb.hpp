// SPDX-License-Identifier: ISC
// Every test of a binary that includes this header shares one Xvfb of the process's own, on a
// free display, as it comes (GLX included); without one, each test reports itself skipped (or
// fails, under KELVORANDE_REQUIRE_ALL).
#pragma once

#include "xvfb_environment.hpp"

namespace kelvorande::test {

inline ::testing::Environment* const xvfb_environment =
  ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

} // namespace kelvorande::test
