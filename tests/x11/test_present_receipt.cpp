// SPDX-License-Identifier: ISC
// Tests that a presented frame leaves the next one nothing to wait for: once the cycle's drain
// has read the server's receipt, drawing into the shared image starts without a request to the
// server (which, unanswered, is a round trip and a sleep of the drawing thread every frame).
#include "fake_host.hpp"
#include "host/frame_gate.hpp"
#include "host/instance.hpp"
#include "input/event_drain.hpp"
#include "private_shm.hpp"
#include "ui_display_test.hpp"
#include "xvfb.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <pthread.h>
#include <thread>

using namespace kelvorande;
using namespace kelvorande::test;

using PresentReceipt = UiDisplayTest;

TEST_F(PresentReceipt, TheNextFrameStartsWithoutAskingTheServer)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  HostedUi ui(module, nullptr, nullptr);
  ASSERT_NE(ui.handle(), nullptr);
  auto& inst = *static_cast<UiInstance*>(ui.handle());
  if (inst.shown_surface == nullptr) {
    GTEST_SKIP() << "no image shared with the server";
  }
  pthread_mutex_lock(&inst.lock); // no cycle of the UI's own runs meanwhile
  // A frame of ours first, so that what the UI's own cycles left in flight has settled.
  present_frame(inst);
  XFlush(inst.display);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  drain_events(inst);
  for (int frame = 0; frame < 3; ++frame) {
    present_frame(inst);
    XFlush(inst.display);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the server copies, and answers
    drain_events(inst);
    const unsigned long next = NextRequest(inst.display);
    cairo_surface_flush(inst.shown_surface); // what the next frame does before its first pixel
    EXPECT_EQ(NextRequest(inst.display), next) << "frame " << frame << ": the flush asked";
  }
  pthread_mutex_unlock(&inst.lock);
  ui.release();
}
