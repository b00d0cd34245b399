// SPDX-License-Identifier: ISC
#include "pacing/cycle_pacing.hpp"

#include <algorithm>
#include <ctime>

namespace kelvorande {

int64_t monotonic_ns() noexcept
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t thread_wait_ns(int64_t now, int64_t last_end) noexcept
{
  // A last end "after" now cannot come from one monotonic clock; it still waits one gap at most.
  return std::clamp(last_end + CYCLE_GAP_NS - now, int64_t{ 0 }, CYCLE_GAP_NS);
}

bool idle_cycle_full(int64_t now, int64_t last_start) noexcept
{
  // From the start, not the end: a host idling at 60 Hz, 16.7 ms apart, gets every call full
  // however long its cycles take. A start "after" now is treated as long ago.
  return last_start == 0 || now < last_start || now - last_start >= CYCLE_GAP_NS;
}

} // namespace kelvorande
