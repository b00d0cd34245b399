// SPDX-License-Identifier: ISC
// Tests the history's time base with the real UI thread: under a host that idles at 0, 15, 30,
// 60, 120 or 240 Hz, the full pump cycles (one history sample and one frame each) come about 60
// a second in all, and an idle call between two of them still hands a press to the host.
#include <gtest/gtest.h> // before X11, whose macros clash with its names

#include "fake_host.hpp"
#include "host/cycle_pacing.hpp"
#include "host/instance.hpp"
#include "meter_feed.hpp"
#include "private_shm.hpp"
#include "x_events.hpp"
#include "xvfb.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::test;
using Clock = std::chrono::steady_clock;

namespace {

struct Rates {
  double cycles_per_s, frames_per_s, idle_per_s;
};

// Two seconds of a host idling on a fixed schedule (a late call is made at once, as a host's
// timer does); `host_hz` 0 never idles.
Rates run_host(const UiModule& module, double host_hz)
{
  HostedUi ui(module, nullptr, nullptr);
  if (ui.handle() == nullptr) {
    ADD_FAILURE() << "no UI instance";
    return {};
  }
  auto&                 inst   = *static_cast<UiInstance*>(ui.handle());
  const Clock::duration period = std::chrono::duration_cast<Clock::duration>(
    std::chrono::duration<double>(host_hz > 0 ? 1.0 / host_hz : 0.05));
  std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the first frames, the map
  const int               before = history_samples(inst);
  const int64_t           frames = frames_presented(inst);
  const Clock::time_point start  = Clock::now();
  Clock::time_point       next   = start;
  int                     calls  = 0;
  while (next + period < start + std::chrono::seconds(2)) {
    next += period;
    std::this_thread::sleep_until(next);
    if (host_hz > 0) {
      EXPECT_EQ(ui.idle(), 0);
      ++calls;
    }
  }
  const int    after   = history_samples(inst);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return { (after - before) / seconds,
           static_cast<double>(frames_presented(inst) - frames) / seconds, calls / seconds };
}

// How long one cycle takes in this build, in ms: the median of spaced idle calls.
double cycle_ms(const UiModule& module)
{
  HostedUi            ui(module, nullptr, nullptr);
  std::vector<double> ms;
  for (int i = 0; i < 15; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const Clock::time_point t = Clock::now();
    ui.idle();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  std::nth_element(ms.begin(), ms.begin() + 7, ms.end());
  return ms[7];
}

} // namespace

// The bounds are generous for a loaded machine. A sanitizer's build takes several times as long
// per cycle, and its thread alone then runs 1 / (16 ms + cycle) a second.
TEST(CycleRate, AboutSixtyCyclesASecondWhateverTheHostsIdleRate)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  unsetenv("KELVORANDE_UI_SCALE");
  // Every cycle's meter step succeeds on this file, so samples count cycles; the history does
  // not fill in the time, so every full cycle draws.
  write_meter_file({ 0.5f, 0.25f, 0.5f, 0.1f });
  UiModule     module;
  const double cycle = cycle_ms(module);
  const double low   = std::min(45.0, 0.8 * 1000 / (16 + cycle));
  for (const double host_hz : { 0.0, 15.0, 30.0, 60.0, 120.0, 240.0 }) {
    const Rates r = run_host(module, host_hz);
    SCOPED_TRACE(testing::Message()
                 << host_hz << " Hz: " << r.cycles_per_s << " cycles/s, " << r.frames_per_s
                 << " frames/s, " << r.idle_per_s << " idle calls/s, " << cycle << " ms a cycle");
    std::printf("host idling at %g Hz: %.1f cycles/s, %.1f frames/s, %.1f idle calls/s\n", host_hz,
                r.cycles_per_s, r.frames_per_s, r.idle_per_s);
    EXPECT_GE(r.cycles_per_s, low);
    EXPECT_LE(r.cycles_per_s, 66);
    EXPECT_GE(r.frames_per_s, low);
    EXPECT_LE(r.frames_per_s, 66);
  }
}

TEST(CycleRate, APressBetweenTwoFullCyclesReachesTheHostOnTheNextIdleCall)
{
  unsetenv("KELVORANDE_UI_SCALE");
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  UiModule      module;
  WriteRecorder recorder;
  HostedUi      ui(module, &recorder, nullptr);
  ASSERT_NE(ui.handle(), nullptr);
  auto& inst = *static_cast<UiInstance*>(ui.handle());
  bool  seen = false;
  for (int attempt = 0; attempt < 20 && !seen; ++attempt) {
    const int64_t before = monotonic_ns();
    ui.idle();
    const int64_t full = latest_full_cycle(inst);
    if (full < before) {
      continue; // that call came too soon itself; the next one will not
    }
    recorder.clear();
    send_button(dpy, ui.window(), true, 1664, 428); // the KeyPass button at scale 2
    send_button(dpy, ui.window(), false, 1664, 428);
    XSync(dpy, False);
    ui.idle();
    if (latest_full_cycle(inst) != full) {
      continue; // the machine was too slow: a full cycle came in between
    }
    const std::vector<RecordedWrite> got = recorder.writes();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].port, 10u);
    seen = true;
  }
  EXPECT_TRUE(seen) << "never two idle calls within one cycle's gap";
  ui.release();
  XCloseDisplay(dpy);
}
