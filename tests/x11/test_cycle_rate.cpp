// SPDX-License-Identifier: ISC
// Tests the history's time base with the real UI thread: under a host that idles at 0, 15, 30,
// 60 or 120 Hz, the pump cycles (one history sample each) come about 60 a second in all, unless
// the host idles faster, whose own calls then make every cycle.
#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meter_feed.hpp"
#include "private_shm.hpp"
#include "xvfb.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::test;
using Clock = std::chrono::steady_clock;

namespace {

struct Rates {
  double cycles_per_s, idle_per_s;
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
  return { (after - before) / seconds, calls / seconds };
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
// per cycle, and its thread alone then runs 1 / (16 ms + cycle) a second; its host can call idle
// only so often.
TEST(CycleRate, AboutSixtyCyclesASecondUnlessTheHostIdlesFaster)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  unsetenv("KELVORANDE_UI_SCALE");
  // Every cycle's meter step succeeds on this file, so samples count cycles.
  write_meter_file({ 0.5f, 0.25f, 0.5f, 0.1f });
  UiModule     module;
  const double cycle = cycle_ms(module);
  const double low   = std::min(45.0, 0.8 * 1000 / (16 + cycle));
  for (const double host_hz : { 0.0, 15.0, 30.0, 60.0, 120.0 }) {
    const Rates r = run_host(module, host_hz);
    SCOPED_TRACE(testing::Message() << host_hz << " Hz: " << r.cycles_per_s << " cycles/s, "
                                    << r.idle_per_s << " idle calls/s, " << cycle << " ms a cycle");
    std::printf("host idling at %g Hz: %.1f cycles/s, %.1f idle calls/s\n", host_hz, r.cycles_per_s,
                r.idle_per_s);
    if (host_hz <= 60) {
      EXPECT_GE(r.cycles_per_s, low);
      EXPECT_LE(r.cycles_per_s, 75);
    } else {
      EXPECT_GE(r.cycles_per_s, std::min(90.0, 0.6 * 1000 / cycle)); // more samples a second
      EXPECT_LE(r.cycles_per_s - r.idle_per_s, 15); // all but a few of them the host's
    }
  }
}
