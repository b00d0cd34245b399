// SPDX-License-Identifier: ISC
// Tests one instance with the host's thread and the UI thread racing: the host stores port events
// (NaN, infinities and out-of-range values among them) and runs idle cycles while the UI thread
// pumps and handles a knob drag. Every write reaches the host on its own thread with a value in
// range, and once the race is over the host's last values are the ones that stay. Under
// ThreadSanitizer this is the check that the relaxed 32-bit fields are the only shared state.
#include "fake_host.hpp"
#include "host/instance.hpp"
#include "private_shm.hpp"
#include "ui_display_test.hpp"
#include "x_events.hpp"
#include "xvfb.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <pthread.h>
#include <thread>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

constexpr float HOSTILE[] = { NaN, Inf, -Inf, 10.0f, -90.0f, 1e30f, -24.0f, 0.7f, 5000.0f, -0.0f };

using HostRaces = UiDisplayTest;

} // namespace

TEST_F(HostRaces, PortEventsAndIdleWhileTheUiThreadPumpsAndDrags)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  setenv("KELVORANDE_UI_SCALE", "1", 1);
  {
    WriteRecorder recorder;
    HostedUi      ui(module, &recorder, nullptr);
    ASSERT_NE(ui.handle(), nullptr);
    auto& inst = *static_cast<UiInstance*>(ui.handle());
    // The drag state belongs to whoever holds the lock.
    auto dragging = [&] {
      pthread_mutex_lock(&inst.lock);
      const bool on = inst.drag_mode != 0;
      pthread_mutex_unlock(&inst.lock);
      return on;
    };

    // Until a host first idles, the UI thread writes to it directly; this host idles.
    EXPECT_EQ(ui.idle(), 0);
    // A drag of the Threshold knob (centre 802, 62), moved up and down while the host meddles.
    send_button(dpy, ui.window(), true, 802, 62);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int        i     = 0;
    for (; i < 4000 && std::chrono::steady_clock::now() < until; ++i) {
      for (uint32_t port = 6; port <= 13; ++port) {
        ui.port_event(port, HOSTILE[(static_cast<size_t>(i) + port) % std::size(HOSTILE)]);
      }
      send_motion(dpy, ui.window(), 802, 62 + i % 120 - 60);
      if (i % 3 == 0) {
        EXPECT_EQ(ui.idle(), 0);
      }
      if (i % 64 == 0) {
        std::this_thread::yield(); // let the UI thread take whole cycles as well
      }
    }
    send_button(dpy, ui.window(), false, 802, 62);
    XSync(dpy, False);
    EXPECT_TRUE(idle_until(ui, [&] { return !dragging(); }));

    const auto writes = recorder.writes();
    EXPECT_FALSE(writes.empty()) << "the drag made no write in " << i << " rounds";
    for (const RecordedWrite& w : writes) {
      ASSERT_EQ(w.port, 6u);
      ASSERT_TRUE(w.value >= -72.0f && w.value <= 0.0f) << w.value;
      ASSERT_EQ(w.thread, std::this_thread::get_id()) << "a write reached the host off its thread";
    }

    // With the drag over, the host's last word stays, bit for bit, whatever runs the cycles.
    for (uint32_t port = 6; port <= 13; ++port) {
      ui.port_event(port, -float(port));
    }
    for (int k = 0; k < 5; ++k) {
      ui.idle();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // some UI thread cycles too
    const float* fields[] = { &inst.threshold_db, &inst.amount_db, &inst.attack_ms,
                              &inst.release_ms,   &inst.keypass,   &inst.key_level,
                              &inst.out_level,    &inst.gain };
    for (uint32_t port = 6; port <= 13; ++port) {
      EXPECT_EQ(relaxed_load(*fields[port - 6]), -float(port)) << "port " << port;
    }
  }
}
