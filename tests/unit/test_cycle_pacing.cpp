// SPDX-License-Identifier: ISC
// Tests the pacing of the pump cycles: how long the UI thread waits after the latest cycle of
// either thread, which idle calls run a full cycle, and, played out on a simulated clock against
// hosts that idle at different rates, that the full cycles add up to about 60 a second however
// fast the host idles, and the thread never crowds the cycle before it.
#include "pacing/cycle_pacing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

using namespace kelvorande;

namespace {

constexpr int64_t MS = 1'000'000;

struct Cycle {
  int64_t start;
  bool    on_host;
};

// Two simulated seconds of a host idling at `host_hz` (0: never) beside the UI thread, every
// full cycle taking `cycle_ns`. The one lock makes cycles take turns; the thread decides under
// it, running when thread_wait_ns says it is due and otherwise sleeping what it says. Idle calls
// that idle_cycle_full turns away take next to no time and are not counted.
std::vector<Cycle> simulate(double host_hz, int64_t cycle_ns)
{
  const int64_t      origin     = 1000 * MS; // monotonic time is far from 0
  const int64_t      end        = origin + 2000 * MS;
  const int64_t      never      = std::numeric_limits<int64_t>::max();
  int64_t            last_end   = 0;
  int64_t            last_start = 0;
  int64_t            thread_at  = origin;
  int64_t            host_at    = host_hz > 0 ? origin + 5 * MS : never;
  int64_t            host_n     = 0;
  std::vector<Cycle> cycles;
  while (std::min(thread_at, host_at) < end) {
    const bool    host  = host_at <= thread_at;
    const int64_t start = std::max(host ? host_at : thread_at, last_end); // waits for the lock
    if (host) {
      if (idle_cycle_full(start, last_start)) {
        cycles.push_back({ start, true });
        last_start = start;
        last_end   = start + cycle_ns;
      }
      host_at =
        origin + 5 * MS + static_cast<int64_t>(static_cast<double>(++host_n) * 1e9 / host_hz);
    } else if (const int64_t wait = thread_wait_ns(start, last_end); wait > 0) {
      thread_at = start + wait;
    } else {
      cycles.push_back({ start, false });
      last_start = start;
      last_end   = start + cycle_ns;
      thread_at  = last_end + CYCLE_GAP_NS;
    }
  }
  return cycles;
}

} // namespace

TEST(CyclePacing, WaitsOneGapAfterTheLatestCycleOfEitherThread)
{
  const int64_t now = 5000 * MS;
  struct Row {
    int64_t last_end, wait;
  };
  const Row rows[] = {
    { 0, 0 },                       // no cycle yet: the first runs at once
    { now, CYCLE_GAP_NS },          // one has just ended
    { now - 5 * MS, 11 * MS },      // the rest of the gap
    { now - CYCLE_GAP_NS, 0 },      // due exactly now
    { now - 40 * MS, 0 },           // overdue: at once, nothing made up
    { now + 3 * MS, CYCLE_GAP_NS }, // never more than one gap
  };
  for (const Row& row : rows) {
    EXPECT_EQ(thread_wait_ns(now, row.last_end), row.wait) << "last end " << row.last_end;
  }
}

// A cycle at scale 2 takes about 2 ms; the thread alone then runs 1 / 18 ms = 55.6 a second.
TEST(CyclePacing, IdleCallsRunAFullCycleOneGapAfterTheLatestBegan)
{
  const int64_t now = 5000 * MS;
  struct Row {
    int64_t last_start;
    bool    full;
  };
  const Row rows[] = {
    { 0, true },                       // no cycle yet
    { now - 8 * MS, false },           // a host idling at 120 Hz, between two full cycles
    { now - CYCLE_GAP_NS + 1, false }, // just too soon
    { now - CYCLE_GAP_NS, true },      // due exactly now
    { now - 17 * MS, true },           // a host idling at 60 Hz
    { now + 3 * MS, true },            // a start "after" now counts as long ago
  };
  for (const Row& row : rows) {
    EXPECT_EQ(idle_cycle_full(now, row.last_start), row.full) << "last start " << row.last_start;
  }
}

// However fast the host idles, no two full cycles begin less than one gap apart, so they come
// about 60 a second in all; a host idling at 60 Hz or faster makes nearly all of them itself.
TEST(CyclePacing, FullCyclesComeAboutSixtyASecondWhateverTheHostsRate)
{
  struct Row {
    double host_hz;
    double min_per_s, max_per_s; // all full cycles
    double max_thread_per_s;     // the thread's share after its first cycle
  };
  const Row rows[] = {
    { 0, 55, 56, 56 }, { 15, 55, 61, 56 }, { 30, 55, 61, 56 },
    { 60, 60, 61, 2 }, { 120, 60, 61, 2 }, { 240, 60, 61, 2 },
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.host_hz << " Hz");
    const std::vector<Cycle> cycles = simulate(row.host_hz, 2 * MS);
    const auto               thread =
      std::count_if(cycles.begin() + 1, cycles.end(), [](const Cycle& c) { return !c.on_host; });
    // Two simulated seconds.
    const double per_s        = static_cast<double>(cycles.size()) / 2.0;
    const double thread_per_s = static_cast<double>(thread) / 2.0;
    EXPECT_GE(per_s, row.min_per_s);
    EXPECT_LE(per_s, row.max_per_s);
    EXPECT_LE(thread_per_s, row.max_thread_per_s);
    for (size_t i = 1; i < cycles.size(); ++i) {
      EXPECT_GE(cycles[i].start - cycles[i - 1].start, CYCLE_GAP_NS) << "cycle " << i;
      if (!cycles[i].on_host) { // the thread's own: a whole gap after the cycle before ended
        EXPECT_GE(cycles[i].start - cycles[i - 1].start, 2 * MS + CYCLE_GAP_NS) << "cycle " << i;
      }
    }
  }
}
