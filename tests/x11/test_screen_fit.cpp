// SPDX-License-Identifier: ISC
// Tests, on a small laptop screen, that the window fits the screen unless the variable sets the
// scale, and that a host offering ui:resize hears the size the window has.
#include "fake_host.hpp"
#include "fake_options.hpp"
#include "ui_display_test.hpp"
#include "xvfb_environment.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <utility>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

::testing::Environment* const small_screen =
  ::testing::AddGlobalTestEnvironment(new XvfbEnvironment({}, 1366, 768));

// A host's ui:resize: records every call.
struct ResizeRecorder {
  std::vector<std::pair<int, int>> calls;
  // The handle points back at this object, which is how the static callback finds its recorder. A
  // copy would still report to the original, so the recorder has to stay in place while a UI can
  // call it.
  LV2UI_Resize                     feature{ this, record };

  static int record(LV2UI_Feature_Handle handle, int width, int height)
  {
    static_cast<ResizeRecorder*>(handle)->calls.emplace_back(width, height);
    return 0;
  }
};

struct ScreenFit : UiDisplayTest {
  void SetUp() override
  {
    UiDisplayTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function. Without this check the
    // next line would go on to use dpy even if setting it up had failed.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(DisplayWidth(dpy, DefaultScreen(dpy)), 1366);
  }

  std::pair<int, int> size_of(Window w)
  {
    XWindowAttributes attrs{};
    XGetWindowAttributes(dpy, w, &attrs);
    return { attrs.width, attrs.height };
  }
};

} // namespace

TEST_F(ScreenFit, DefaultShrinksToTheScreenHostScaleIsHonouredAndTheHostHearsTheSize)
{
  UridMap     map;
  HostOptions options(map);
  options.scale_factor(0.5f); // scale 1, which fits
  struct Row {
    bool with_option;
    int  w, h;
  };
  // Scale 2 would need 1800 by 920, more than the 1366 by 768 screen offers. The shrunken 1297 by
  // 663 keeps the panel's 900 to 460 proportions at a scale of about 1.44.
  for (const Row& row : { Row{ false, 1297, 663 }, Row{ true, 900, 460 } }) {
    // Recorder and features are declared before the UI, so they are destroyed after it and its
    // pointers to them stay valid.
    ResizeRecorder resize;
    Features       features;
    features.add(LV2_UI__resize, &resize.feature);
    if (row.with_option) {
      features.add(LV2_URID__map, map.feature()).add(LV2_OPTIONS__options, options.data());
    }
    HostedUi ui(module, nullptr, features.get());
    ASSERT_NE(ui.handle(), nullptr);
    EXPECT_EQ(size_of(ui.window()), std::make_pair(row.w, row.h)) << row.with_option;
    ASSERT_EQ(resize.calls.size(), 1u);
    EXPECT_EQ(resize.calls[0], std::make_pair(row.w, row.h));
    EXPECT_EQ(ui.idle(), 0);
    EXPECT_EQ(resize.calls.size(), 1u); // once, not per cycle
  }
}

TEST_F(ScreenFit, VariableIsUsedAsGivenEvenOffScreen)
{
  setenv("KELVORANDE_UI_SCALE", "2", 1);
  ResizeRecorder resize;
  Features       features;
  features.add(LV2_UI__resize, &resize.feature);
  HostedUi ui(module, nullptr, features.get());
  ASSERT_NE(ui.handle(), nullptr);
  // Larger than the screen in both directions, yet not shrunk, and the host is told this same
  // size.
  EXPECT_EQ(size_of(ui.window()), std::make_pair(1800, 920));
  ASSERT_EQ(resize.calls.size(), 1u);
  EXPECT_EQ(resize.calls[0], std::make_pair(1800, 920));
}

TEST_F(ScreenFit, HostWithoutUsableResizeIsUnaffected)
{
  LV2UI_Resize no_function{ nullptr, nullptr };
  Features     with_null;
  // Two unusable forms in one list: a resize feature whose function is null, and one with no data
  // at all.
  with_null.add(LV2_UI__resize, &no_function).add(LV2_UI__resize, nullptr);
  // The first case passes no feature list whatsoever. Both must give the fitted size, as the fit
  // does not depend on the host's resize.
  for (const LV2_Feature* const* features :
       { static_cast<const LV2_Feature* const*>(nullptr), with_null.get() }) {
    HostedUi ui(module, nullptr, features);
    ASSERT_NE(ui.handle(), nullptr);
    EXPECT_EQ(size_of(ui.window()), std::make_pair(1297, 663));
    EXPECT_EQ(ui.idle(), 0);
  }
}
