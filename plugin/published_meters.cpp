// SPDX-License-Identifier: ISC
#include "published_meters.hpp"

namespace kelvorande::ducker {

static_assert(std::atomic<uint32_t>::is_always_lock_free &&
              std::atomic<float>::is_always_lock_free);

void PublishedMeters::publish(const MeterSnapshot& snapshot) noexcept
{
  const float    in[4] = { snapshot.key_level, snapshot.out_level, snapshot.gain,
                           snapshot.source_level };
  const uint32_t seq   = sequence_.load(std::memory_order_relaxed);
  sequence_.store(seq + 1, std::memory_order_relaxed);
  // Release on each value: a reader that sees one new value also sees the odd count before it.
  for (int i = 0; i < 4; ++i) {
    values_[i].store(in[i], std::memory_order_release);
  }
  const uint32_t next = seq + 2 == 0 ? 2 : seq + 2; // 0 stays "nothing published yet"
  sequence_.store(next, std::memory_order_release);
}

bool PublishedMeters::read(MeterSnapshot* out) const noexcept
{
  // A publish is four stores: overlapping several in a row means the writer was preempted
  // inside one, and the reader gives up for now rather than spin.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if (before == 0) {
      return false;
    }
    if ((before & 1u) != 0) {
      continue;
    }
    float got[4];
    for (int i = 0; i < 4; ++i) {
      got[i] = values_[i].load(std::memory_order_acquire);
    }
    // Acquire loads above keep this one after them: a value of a later publish makes it differ.
    if (sequence_.load(std::memory_order_relaxed) == before) {
      *out = { got[0], got[1], got[2], got[3] };
      return true;
    }
  }
  return false;
}

} // namespace kelvorande::ducker
