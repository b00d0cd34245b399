// SPDX-License-Identifier: ISC
// Tests that meter values published in the snapshot file reach the window: after some pump cycles
// the window's pixels show the traces and the GR area where the off-screen image has them.
#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meter_feed.hpp"
#include "meters/meter_step.hpp"
#include "pixels.hpp"
#include "private_shm.hpp"
#include "render/canvas.hpp"
#include "ui_display_test.hpp"
#include "xvfb.hpp"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <pthread.h>

using namespace kelvorande;
using namespace kelvorande::test;

using MeterPixels = UiDisplayTest;

TEST_F(MeterPixels, WindowShowsTheTracesWhereTheImageHasThem)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread

  // Key 0.5 (y 44.10), out 0.25 (y 72.19), gain 0.5 (6.02 dB of reduction), source 0.1 (y 109.33).
  ASSERT_NO_FATAL_FAILURE(write_meter_file({ 0.5f, 0.25f, 0.5f, 0.1f }));
  {
    WriteRecorder recorder;
    HostedUi      ui(module, &recorder, nullptr);
    ASSERT_NE(ui.handle(), nullptr);
    auto& inst = *static_cast<UiInstance*>(ui.handle());
    ASSERT_EQ(inst.scale, 2.0);

    ASSERT_TRUE(idle_until(ui, [&] { return history_samples(inst) >= 60; }, 2000));

    // Held while reading, so no cycle draws in between; the sync puts the last frame on screen.
    pthread_mutex_lock(&inst.lock);
    XSync(inst.display, False);
    const int n = inst.hist_count;
    EXPECT_FLOAT_EQ(inst.key_level, 0.5f);
    EXPECT_FLOAT_EQ(inst.source_level, 0.1f);

    auto row_of = [](double y) { return static_cast<int>(std::floor(y * 2.0)); };
    struct Probe {
      const char* what;
      double      x;
      int         row;
      Rgb         colour;
    };
    const Probe probes[] = {
      { "key trace", 740, row_of(level_to_y(0.5f)), COL_KEY },         // row 88, 3 px wide
      { "out trace", 740, row_of(level_to_y(0.25f)), COL_OUT },        // row 144, 2 px wide
      { "source trace", 740, row_of(level_to_y(0.1f)), COL_SOURCE },   // row 218
      { "GR area", 720, row_of(345), blend(COL_GR, 0.45, COL_PANEL) }, // from y 335.14 down
      { "above the GR area", 720, row_of(330), COL_PANEL },
    };
    for (const Probe& p : probes) {
      const int      x        = static_cast<int>(std::floor(p.x * 2.0));
      const uint32_t on_glass = window_pixel(dpy, ui.window(), x, p.row);
      EXPECT_EQ(on_glass, image_pixel(inst.img_surface, x, p.row)) << p.what;
      EXPECT_TRUE(pixel_is(on_glass, p.colour)) << p.what << ": " << std::hex << on_glass;
    }
    // Left of the oldest sample the plot is empty: the history grows in from the right.
    const double before_oldest = sample_to_x(0, n) - 5;
    if (before_oldest > PLOT_X + 5) {
      const int x = static_cast<int>(std::floor(before_oldest * 2.0));
      EXPECT_TRUE(pixel_is(window_pixel(dpy, ui.window(), x, 88), COL_PANEL)) << n << " samples";
    }
    pthread_mutex_unlock(&inst.lock);
  }
  std::remove(METER_FILE_PATH);
}
