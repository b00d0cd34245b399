// SPDX-License-Identifier: ISC
// Tests that 200 rounds of instantiation and cleanup (some closed by the window manager first,
// some with two instances alive, some with the host's idle calls racing the UI thread) leave no
// memory, descriptor, thread, X connection or window behind.
#include "census.hpp"
#include "fake_host.hpp"
#include "private_shm.hpp"
#include "x_events.hpp"
#include "xvfb.hpp"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace kelvorande::test;

namespace {

constexpr int ROUNDS = 200;

// Idle calls close together take next to no time: spaced, they give the close request time to
// arrive.
bool idle_until_closed(const HostedUi& ui)
{
  for (int i = 0; i < 300; ++i) {
    if (ui.idle() == 1) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

} // namespace

TEST(LifecycleSoak, TwoHundredRoundsLeaveNothingBehind)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  // The window's size is beside the point here; small frames keep the rounds quick.
  setenv("KELVORANDE_UI_SCALE", "0.5", 1);
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    UiModule      module;
    WriteRecorder recorder;
    {
      // First use starts what stays for the process's life: runtime threads, font caches.
      HostedUi warm_up(module, &recorder, nullptr);
      warm_up.idle();
    }
    const Census before = settled_census(dpy, take_census(dpy));

    for (int round = 0; round < ROUNDS; ++round) {
      SCOPED_TRACE(::testing::Message() << "round " << round);
      switch (round % 4) {
        case 0: { // released at once, while its thread has barely started
          HostedUi ui(module, &recorder, nullptr);
          ASSERT_NE(ui.handle(), nullptr);
          ui.port_event(6, -10.0f);
          break;
        }
        case 1: { // the window manager closes it before the host releases it
          HostedUi ui(module, &recorder, nullptr);
          ASSERT_NE(ui.handle(), nullptr);
          send_close_request(dpy, ui.window());
          ASSERT_TRUE(idle_until_closed(ui));
          break;
        }
        case 2: { // two alive, released in either order
          auto a = std::make_unique<HostedUi>(module, &recorder, nullptr);
          auto b = std::make_unique<HostedUi>(module, &recorder, nullptr);
          ASSERT_NE(a->handle(), nullptr);
          ASSERT_NE(b->handle(), nullptr);
          EXPECT_EQ(a->idle(), 0);
          EXPECT_EQ(b->idle(), 0);
          if ((round / 4) % 2 == 0) {
            a.reset();
          } else {
            b.reset();
          }
          break;
        }
        default: { // the host's idle calls and port events race the UI thread's cycles
          HostedUi ui(module, &recorder, nullptr);
          ASSERT_NE(ui.handle(), nullptr);
          for (int i = 0; i < 20; ++i) {
            ui.port_event(static_cast<uint32_t>(6 + i % 8), static_cast<float>(i));
            EXPECT_EQ(ui.idle(), 0);
          }
          break;
        }
      }
      if (round % 50 == 49) {
        ASSERT_EQ(settled_census(dpy, before), before);
      }
    }
    EXPECT_EQ(settled_census(dpy, before), before);
  }
  EXPECT_FALSE(leaks_now()) << "LeakSanitizer found memory that no released UI gave back";
  XCloseDisplay(dpy);
  unsetenv("KELVORANDE_UI_SCALE");
}
