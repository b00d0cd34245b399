// SPDX-License-Identifier: ISC
// When a pump cycle does its full work. The UI thread keeps its distance from the most recent
// cycle of either thread: a host that idles at 60 Hz draws every frame itself, one that idles
// slower gets the thread's cycles in between, and one that never idles gets the thread's alone,
// about 60 a second. An idle call that comes sooner than a cycle's gap after the latest full
// cycle began only delivers writes and drains events, so a host idling faster than 60 Hz does
// not add frames and history samples: the graph spans ten seconds in every host.
#pragma once

#include <cstdint>

namespace kelvorande {

// The UI thread's pause after the end of the most recent cycle.
inline constexpr int64_t CYCLE_GAP_NS = 16'000'000;

// Now on the monotonic clock, in nanoseconds (always far above CYCLE_GAP_NS).
int64_t monotonic_ns() noexcept;

// How long the UI thread still waits before its next cycle: 0 when one is due now. `last_end`
// is when the most recent cycle of either thread ended, 0 if none has run yet. Never more than
// CYCLE_GAP_NS, so a thread that sleeps this long sees a quit request within one pause.
int64_t thread_wait_ns(int64_t now, int64_t last_end) noexcept;

// Whether a host idle call at `now` runs a full cycle (meter step and frame), given when the
// latest full cycle of either thread began (0: none yet).
bool idle_cycle_full(int64_t now, int64_t last_start) noexcept;

} // namespace kelvorande
