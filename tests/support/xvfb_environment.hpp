// SPDX-License-Identifier: ISC
// A test environment that gives the test binary an Xvfb of its own, on a free display; without
// one, each test reports itself skipped (or fails, under KELVORANDE_REQUIRE_ALL).
#pragma once

#include "xvfb_server.hpp"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace kelvorande::test {

class XvfbEnvironment : public ::testing::Environment {
public:
  // `extra`: server arguments beyond the defaults (none: the server as it comes, GLX included).
  // The default screen is large enough that a scale-2 window fits on it, so XGetImage can read all
  // of it.
  explicit XvfbEnvironment(std::vector<std::string> extra = {}, int width = 2560, int height = 1600)
    : extra_(std::move(extra))
    , width_(width)
    , height_(height)
  {
  }
  void SetUp() override;
  void TearDown() override { server_.stop(); }

private:
  std::vector<std::string> extra_;
  int                      width_;
  int                      height_;
  XvfbServer               server_;
};

} // namespace kelvorande::test
