// SPDX-License-Identifier: ISC
// Tests that the UI draws no frame nobody sees: while an ancestor of its window is unmapped (a
// minimised host window) it presents nothing, yet the history goes on growing, and the first
// cycle after the window is shown again draws at once. A frame that would equal the last one is
// not drawn again, and after every kind of change the window shows what a fresh frame shows.
#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meter_feed.hpp"
#include "meters/meter_step.hpp"
#include "pacing/cycle_pacing.hpp"
#include "pixels.hpp"
#include "private_shm.hpp"
#include "render/canvas.hpp"
#include "ui_display_test.hpp"
#include "x_events.hpp"
#include "xvfb.hpp"

#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <pthread.h>
#include <thread>

using namespace kelvorande;
using namespace kelvorande::test;
using Clock = std::chrono::steady_clock;

namespace {

using UnseenFrames = UiDisplayTest;

// The host idles at 30 Hz for `seconds`, as Ardour does.
void idle_for(const HostedUi& ui, double seconds)
{
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  while (Clock::now() < until) {
    ui.idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
}

// Under the UI's lock, so no cycle runs meanwhile: the window's pixels against a frame drawn
// afresh from the UI's current values. Returns the number of pixels that differ.
int window_differs_from_fresh_frame(Display* dpy, const HostedUi& ui, UiInstance& inst)
{
  pthread_mutex_lock(&inst.lock);
  XSync(inst.display, False); // the last frame is on the server
  OffscreenUi fresh(inst.scale);
  static_cast<UiState&>(fresh.ui) = static_cast<const UiState&>(inst);
  fresh.render();
  const int w     = cairo_image_surface_get_width(fresh.ui.img_surface);
  const int h     = cairo_image_surface_get_height(fresh.ui.img_surface);
  XImage*   image = XGetImage(dpy, ui.window(), 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
  pthread_mutex_unlock(&inst.lock);
  if (image == nullptr) {
    ADD_FAILURE() << "no window image";
    return -1;
  }
  int differ = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      differ += (XGetPixel(image, x, y) & 0xffffff) != image_pixel(fresh.ui.img_surface, x, y);
    }
  }
  XDestroyImage(image);
  return differ;
}

} // namespace

TEST_F(UnseenFrames, HiddenParentGetsNoFramesButTheHistoryGoesOn)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  setenv("KELVORANDE_UI_SCALE", "1", 1);
  ASSERT_NO_FATAL_FAILURE(write_meter_file({ 0.5f, 0.25f, 0.5f, 0.1f }));
  const Window host_window =
    XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 900, 460, 0, 0, 0);
  XMapWindow(dpy, host_window);
  XSync(dpy, False);
  Features features;
  features.parent(host_window);
  HostedUi ui(module, nullptr, features.get());
  ASSERT_NE(ui.handle(), nullptr);
  auto& inst = *static_cast<UiInstance*>(ui.handle());
  idle_for(ui, 0.3);
  EXPECT_GT(frames_presented(inst), 5);

  // Minimised: the host's window unmapped, which tells the UI's window nothing.
  XUnmapWindow(dpy, host_window);
  XSync(dpy, False);
  idle_for(ui, 0.3); // the UI looks a few times a second
  const int64_t frames_before  = frames_presented(inst);
  const int     samples_before = history_samples(inst);
  idle_for(ui, 2.0);
  EXPECT_EQ(frames_presented(inst), frames_before);
  EXPECT_GE(history_samples(inst) - samples_before, 90); // about 60 a second

  // Shown again: the next cycle draws, the UI thread's or, at the latest, the host's next call.
  const int64_t hidden_frames = frames_presented(inst);
  XMapWindow(dpy, host_window);
  XSync(dpy, False);
  ui.idle();
  EXPECT_GT(frames_presented(inst), hidden_frames);
  ui.release();
  XDestroyWindow(dpy, host_window);
}

TEST_F(UnseenFrames, StillFramesAreSkippedYetTheWindowShowsEveryChange)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  setenv("KELVORANDE_UI_SCALE", "1", 1);
  ASSERT_NO_FATAL_FAILURE(write_meter_file({ 0.5f, 0.25f, 0.5f, 0.1f }));
  WriteRecorder recorder;
  HostedUi      ui(module, &recorder, nullptr);
  ASSERT_NE(ui.handle(), nullptr);
  auto& inst = *static_cast<UiInstance*>(ui.handle());
  // Ten seconds of the same meters, at once: the meter step's own samples fill the history.
  pthread_mutex_lock(&inst.lock);
  for (int i = 0; i < HISTORY_LEN; ++i) {
    meter_step(inst, monotonic_ns());
  }
  pthread_mutex_unlock(&inst.lock);
  idle_for(ui, 0.1);
  int64_t frames = frames_presented(inst);
  idle_for(ui, 0.3);
  EXPECT_EQ(frames_presented(inst), frames) << "a still picture is drawn again";
  EXPECT_EQ(window_differs_from_fresh_frame(dpy, ui, inst), 0);

  const Window win = ui.window();
  struct Change {
    const char*           what;
    std::function<void()> apply;
    bool                  stays_still; // no new frames once it has been drawn
  };
  const Change changes[] = {
    { "port event", [&] { ui.port_event(6, -30.0f); }, true },
    { "line press (drawn thick)", [&] { send_button(dpy, win, true, 400, 156); }, true },
    { "line drag", [&] { send_motion(dpy, win, 400, 184); }, true },
    { "release", [&] { send_button(dpy, win, false, 400, 184); }, true },
    { "KeyPass toggle",
      [&] {
        send_button(dpy, win, true, 832, 214);
        send_button(dpy, win, false, 832, 214);
      },
      true },
    { "Expose", [&] { XClearArea(dpy, win, 0, 0, 0, 0, True); }, true },
    { "meter change", [&] { write_meter_file({ 0.7f, 0.3f, 0.25f, 0.2f }); }, false },
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    frames = frames_presented(inst);
    c.apply();
    XSync(dpy, False);
    idle_for(ui, 0.3);
    EXPECT_GT(frames_presented(inst), frames);
    EXPECT_EQ(window_differs_from_fresh_frame(dpy, ui, inst), 0);
    if (c.stays_still) {
      frames = frames_presented(inst);
      idle_for(ui, 0.2);
      EXPECT_EQ(frames_presented(inst), frames);
    }
  }
  EXPECT_EQ(relaxed_load(inst.threshold_db), -36.0f);
  EXPECT_EQ(relaxed_load(inst.keypass), 1.0f);
}
