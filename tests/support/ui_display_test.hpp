// SPDX-License-Identifier: ISC
// A test that looks at what the UI made through a connection of its own, as a host does, with the
// scale variable unset around each test.
#pragma once

#include "fake_host.hpp"

#include <X11/Xlib.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace kelvorande::test {

struct UiDisplayTest : ::testing::Test {
  Display* dpy = nullptr;
  UiModule module;

  void SetUp() override
  {
    unsetenv("KELVORANDE_UI_SCALE");
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
  }
  void TearDown() override
  {
    unsetenv("KELVORANDE_UI_SCALE");
    if (dpy != nullptr) {
      XCloseDisplay(dpy);
    }
  }
};

} // namespace kelvorande::test
