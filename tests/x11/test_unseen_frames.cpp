// SPDX-License-Identifier: ISC
// Tests that the UI draws no frame nobody sees: while an ancestor of its window is unmapped (a
// minimised host window) it presents nothing, yet the history goes on growing, and the first
// cycle after the window is shown again draws at once.
#include <gtest/gtest.h> // before X11, whose macros clash with its names

#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meter_feed.hpp"
#include "private_shm.hpp"
#include "ui_display_test.hpp"
#include "xvfb.hpp"

#include <chrono>
#include <pthread.h>
#include <thread>

using namespace kelvorande;
using namespace kelvorande::test;
using Clock = std::chrono::steady_clock;

namespace {

using UnseenFrames = UiDisplayTest;

int64_t frames_presented(UiInstance& inst)
{
  pthread_mutex_lock(&inst.lock);
  const int64_t n = inst.frames_presented;
  pthread_mutex_unlock(&inst.lock);
  return n;
}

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

  // Shown again: the very next cycle draws.
  XMapWindow(dpy, host_window);
  XSync(dpy, False);
  const int64_t hidden_frames = frames_presented(inst);
  ui.idle();
  EXPECT_GT(frames_presented(inst), hidden_frames);
  ui.release();
  XDestroyWindow(dpy, host_window);
}
