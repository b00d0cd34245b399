// SPDX-License-Identifier: ISC
// The plain part of the instance record: parameter and meter values, the level history, the drag
// and where the meters come from. The pure logic (ports, meter step, history, hit tests) works on
// this alone, without X or cairo.
#pragma once

#include "state/block_counter.hpp"
#include "state/history.hpp"
#include "state/instance_feed.hpp"

#include <atomic>
#include <cstdint>

namespace kelvorande {

// The port fields (the five settings, `port_meters` and `port_meters_ns`) are touched from the
// host's thread without `lock`, so they are only ever accessed through relaxed_load/_store. The
// four meter values that the bars show are the meter step's alone.
struct UiState {
  float         threshold_db;
  float         amount_db;
  float         attack_ms;
  float         release_ms;
  float         keypass;
  float         key_level;
  float         out_level;
  float         gain;
  float         source_level;
  float         hist[HISTORY_SERIES][HISTORY_LEN]; // key, gain reduction (dB), source, out
  int32_t       hist_pos;
  int32_t       hist_count;
  int32_t       hist_run; // how many of the newest samples are one sample repeated (history.hpp)
  int32_t       drag_mode;
  int32_t       drag_start_y;
  float         drag_start_value;
  InstanceFeed  meter_feed;     // the own effect instance's meters (empty: ports or file)
  int64_t       feed_block_ns;  // monotonic time of the step that last got a block from it, 0: none
  MeterSnapshot port_meters;    // the latest events of the meter ports 11, 12, 13 and 15
  int64_t       port_meters_ns; // monotonic time of the latest of them, 0 before the first
  BlockCounter  port_blocks;    // the events of the effect's block counter (block_counter.hpp)
};

// drag_mode codes
enum DragMode : int32_t {
  DRAG_NONE      = 0,
  DRAG_THRESHOLD = 1, // threshold line
  DRAG_AMOUNT    = 2, // amount line
  DRAG_KNOB0     = 3, // knob i is DRAG_KNOB0 + i
};

template<class T>
inline T relaxed_load(const T& field) noexcept
{
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template<class T>
inline void relaxed_store(T& field, T value) noexcept
{
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

} // namespace kelvorande
