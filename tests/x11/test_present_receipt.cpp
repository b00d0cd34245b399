// SPDX-License-Identifier: ISC
// Tests that a presented frame leaves the next one nothing to wait for: once the cycle's drain
// has read the server's receipt, drawing into the shared image starts without a request to the
// server (which, unanswered, is a round trip and a sleep of the drawing thread every frame).
#include "fake_host.hpp"
#include "host/event_drain.hpp"
#include "host/instance.hpp"
#include "pacing/frame_gate.hpp"
#include "private_shm.hpp"
#include "ui_display_test.hpp"
#include "xvfb.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <pthread.h>
#include <thread>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

using PresentReceipt = UiDisplayTest;

// A frame presented and sent, then the UI's drain run until the server's receipt for the last
// frame presented has been read (Xlib learns of that only from what the server sends back). A
// late Expose or ConfigureNotify makes the drain present a frame of its own: then its receipt is
// the one waited for. False when none came within 10 s.
bool present_and_drain(UiInstance& inst)
{
  present_frame(inst);
  unsigned long awaited = NextRequest(inst.display) - 1; // the receipt, sent last
  XFlush(inst.display);
  for (int i = 0; i < 2000; ++i) {
    if (LastKnownRequestProcessed(inst.display) >= awaited) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int64_t frames = inst.frames_presented;
    drain_events(inst);
    if (inst.frames_presented != frames) {
      awaited = NextRequest(inst.display) - 1;
    }
  }
  return false;
}

} // namespace

TEST_F(PresentReceipt, TheNextFrameStartsWithoutAskingTheServer)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  HostedUi ui(module, nullptr, nullptr);
  ASSERT_NE(ui.handle(), nullptr);
  auto& inst = *static_cast<UiInstance*>(ui.handle());
  if (inst.shown_surface == nullptr) {
    CANNOT_RUN_HERE("no image shared with the X server");
  }
  pthread_mutex_lock(&inst.lock); // no cycle of the UI's own runs meanwhile
  present_and_drain(inst);        // what the UI's own cycles left in flight settles
  for (int frame = 0; frame < 3; ++frame) {
    // In the middle one an Expose comes while the receipt is awaited, as a busy server sends
    // the window's first one late.
    if (frame == 1) {
      XClearArea(inst.display, inst.window, 0, 0, 0, 0, True);
    }
    EXPECT_TRUE(present_and_drain(inst)) << "frame " << frame << ": no receipt within 10 s";
    const unsigned long next = NextRequest(inst.display);
    cairo_surface_flush(inst.shown_surface); // what the next frame does before its first pixel
    EXPECT_EQ(NextRequest(inst.display), next) << "frame " << frame << ": the flush asked";
  }
  pthread_mutex_unlock(&inst.lock);
  ui.release();
}
