// Every test of a binary that includes this header shares one Xvfb of the process's own, on a
// free display, as it comes (GLX included); without one, each test reports itself skipped.
#pragma once

#include "xvfb_server.hpp"

#include <gtest/gtest.h>

namespace kelvorande::test {

class XvfbEnvironment : public ::testing::Environment {
public:
  void SetUp() override;
  void TearDown() override { server_.stop(); }

private:
  XvfbServer server_;
};

inline ::testing::Environment* const xvfb_environment =
  ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

} // namespace kelvorande::test
