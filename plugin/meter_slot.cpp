// SPDX-License-Identifier: ISC
#include "meter_slot.hpp"

#include <bit>

namespace kelvorande::ducker {

static_assert(std::atomic<uint32_t>::is_always_lock_free);

void MeterSlot::store(const MeterSnapshot& snapshot) noexcept
{
  uint32_t sequence = sequence_.load(std::memory_order_relaxed);
  if ((sequence & 1U) != 0 ||
      !sequence_.compare_exchange_strong(sequence, sequence + 1, std::memory_order_relaxed)) {
    return; // another instance is storing: its block is as new as ours
  }
  // Release: a reader that sees any of these words sees the odd sequence before them.
  const float values[4] = { snapshot.key_level, snapshot.out_level, snapshot.gain,
                            snapshot.source_level };
  for (int i = 0; i < 4; ++i) {
    words_[i].store(std::bit_cast<uint32_t>(values[i]), std::memory_order_release);
  }
  sequence_.store(sequence + 2, std::memory_order_release);
}

bool MeterSlot::take_newer(uint32_t* seen, MeterSnapshot* out) const noexcept
{
  for (int attempt = 0; attempt < 64; ++attempt) {
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before == *seen) {
      return false;
    }
    if ((before & 1U) != 0) {
      continue;
    }
    float values[4];
    for (int i = 0; i < 4; ++i) {
      values[i] = std::bit_cast<float>(words_[i].load(std::memory_order_acquire));
    }
    // After the acquiring loads: a store that any of them saw has made this odd or newer.
    if (sequence_.load(std::memory_order_relaxed) == before) {
      *seen = before;
      *out  = { values[0], values[1], values[2], values[3] };
      return true;
    }
  }
  return false;
}

} // namespace kelvorande::ducker
