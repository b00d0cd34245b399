// SPDX-License-Identifier: ISC
#include "published_meters.hpp"

#include "meter_peaks.hpp"

namespace kelvorande::ducker {

static_assert(std::atomic<uint32_t>::is_always_lock_free);

void PublishedMeters::publish(const MeterSnapshot& block) noexcept
{
  if (has_waiting_) {
    merge_peaks(waiting_, block);
  } else {
    waiting_     = block;
    has_waiting_ = true;
  }
  // Acquire: the reader's copy of the slot is over before the slot is written again.
  uint32_t state = state_.load(std::memory_order_acquire);
  if (state == EMPTY) {
    slot_ = waiting_; // only the writer leaves EMPTY: the slot is ours
  } else if (state == FULL &&
             state_.compare_exchange_strong(state, ADDING, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
    merge_peaks(slot_, waiting_);
  } else {
    return; // the reader is taking the slot: these blocks go in with the next one
  }
  has_waiting_ = false;
  state_.store(FULL, std::memory_order_release);
}

bool PublishedMeters::read(MeterSnapshot* out) noexcept
{
  uint32_t state = FULL;
  if (!state_.compare_exchange_strong(state, TAKING, std::memory_order_acquire,
                                      std::memory_order_relaxed)) {
    return false;
  }
  *out = slot_;
  state_.store(EMPTY, std::memory_order_release);
  return true;
}

} // namespace kelvorande::ducker
