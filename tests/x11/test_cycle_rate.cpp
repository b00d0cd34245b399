// SPDX-License-Identifier: ISC
// Tests the history's time base with the real UI thread: under a host that idles at 0, 15, 30,
// 60, 120 or 240 Hz, the full pump cycles (one history sample and one frame each) come about 60
// a second in all, and an idle call between two of them still hands a press to the host.
#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meter_feed.hpp"
#include "pacing/cycle_pacing.hpp"
#include "private_shm.hpp"
#include "ui_display_test.hpp"
#include "x_events.hpp"
#include "xvfb.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <pthread.h>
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
  auto&               inst = *static_cast<UiInstance*>(ui.handle());
  std::vector<double> ms;
  for (int i = 0; i < 15; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    pthread_mutex_lock(&inst.lock); // the latest full cycle, whichever thread ran it
    ms.push_back(static_cast<double>(inst.last_cycle_end_ns - inst.last_cycle_start_ns) / 1e6);
    pthread_mutex_unlock(&inst.lock);
  }
  std::nth_element(ms.begin(), ms.begin() + 7, ms.end());
  return ms[7];
}

} // namespace

using CycleRate = UiDisplayTest;

// The bounds are generous for a loaded machine. A sanitizer's build takes several times as long
// per cycle, and its thread alone then runs 1 / (16 ms + cycle) a second, less what a loaded
// machine adds to each pause.
TEST_F(CycleRate, AboutSixtyCyclesASecondWhateverTheHostsIdleRate)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  // Every cycle's meter step succeeds on this file, so samples count cycles; the history does
  // not fill in the time, so every full cycle draws.
  write_meter_file({ 0.5f, 0.25f, 0.5f, 0.1f });
  const double cycle = cycle_ms(module);
  const double low   = std::min(45.0, 0.65 * 1000 / (16 + cycle));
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

TEST_F(CycleRate, APressBetweenTwoFullCyclesReachesTheHostOnTheNextIdleCall)
{
  // A small window keeps a full cycle short even in a sanitizer's build: the second idle call
  // must come within one gap of the first's start.
  setenv("KELVORANDE_UI_SCALE", "0.5", 1);
  WriteRecorder recorder;
  HostedUi      ui(module, &recorder, nullptr);
  ASSERT_NE(ui.handle(), nullptr);
  auto& inst = *static_cast<UiInstance*>(ui.handle());
  bool  seen = false;
  for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
    // Right after a full cycle of either thread, so that the press and the idle call after it
    // fall within one gap, however busy the machine.
    const int64_t previous = latest_full_cycle(inst);
    const auto    give_up  = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (latest_full_cycle(inst) == previous && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const int64_t full = latest_full_cycle(inst);
    if (full == previous) {
      continue;
    }
    recorder.clear();
    send_button(dpy, ui.window(), true, 416, 107); // the KeyPass button at scale 0.5
    send_button(dpy, ui.window(), false, 416, 107);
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
}
