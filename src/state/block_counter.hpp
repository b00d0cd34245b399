// SPDX-License-Identifier: ISC
// The effect's block counter (PORT_BLOCKS) as the host forwards it. Some hosts keep sending a UI
// in another process the last meter values while the effect is off; they send the counter
// unchanged with them, so the meter port events are live only while the counter moves.
#pragma once

#include <cstdint>

namespace kelvorande {

// Zero-filled with the instance. `value` and `events` are the host thread's alone; `forwarded`
// and `moved_ns` are read by the meter step and so only ever accessed through relaxed_load and
// relaxed_store.
struct BlockCounter {
  float   value;     // the latest event's value
  int32_t events;    // events so far, up to 2
  int32_t forwarded; // 1 from the second event on (see block_counter_state)
  int64_t moved_ns;  // monotonic time of the latest event that changed the value, 0: none yet
};

// Host thread, one event of PORT_BLOCKS at `now_ns`. The first event is where the counter
// stands; every later one that differs from the one before, bit for bit, is a move.
void block_counter_event(BlockCounter& counter, float value, int64_t now_ns) noexcept;

enum class EffectRuns {
  unknown, // no word from the counter: a host that sends it at most once, at the UI's start
  yes,     // the counter moved within the time given
  no,      // it is forwarded and stood still for longer (or never moved)
};

// Any thread. A move stamped just after `now_ns` counts as recent too.
EffectRuns block_counter_state(const BlockCounter& counter, int64_t now_ns,
                               int64_t fresh_ns) noexcept;

} // namespace kelvorande
