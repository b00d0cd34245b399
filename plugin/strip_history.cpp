// SPDX-License-Identifier: ISC
#include "strip_history.hpp"

#include <algorithm>

namespace kelvorande::ducker {

static_assert(std::atomic<uint64_t>::is_always_lock_free &&
              std::atomic<float>::is_always_lock_free);

void StripRing::push(StripStep step) noexcept
{
  const uint64_t n    = written_.load(std::memory_order_relaxed); // only this thread writes it
  const auto     slot = static_cast<uint32_t>(n % CAPACITY);
  claimed_.store(n + 1, std::memory_order_relaxed);
  // Release on each value: a reader that sees one of them also sees this claim.
  gain_[slot].store(step.gain, std::memory_order_release);
  key_[slot].store(step.key, std::memory_order_release);
  written_.store(n + 1, std::memory_order_release);
}

uint32_t StripRing::take(uint64_t* taken, StripStep* out, uint32_t max) const noexcept
{
  const uint64_t end   = written_.load(std::memory_order_acquire); // every step before it whole
  uint64_t       begin = std::max(*taken, end > CAPACITY ? end - CAPACITY : 0);
  if (end - begin > max) {
    begin = end - max;
  }
  *taken = end;
  for (uint64_t i = begin; i < end; ++i) {
    const auto slot = static_cast<uint32_t>(i % CAPACITY);
    out[i - begin]  = { gain_[slot].load(std::memory_order_acquire),
                        key_[slot].load(std::memory_order_acquire) };
  }
  // Step i's slot is reused by step i + CAPACITY, claimed before it is written: a step whose
  // slot was claimed again while we copied may hold the newer values, and is dropped. The
  // acquire loads above keep this one after them.
  const uint64_t claimed = claimed_.load(std::memory_order_relaxed);
  const uint64_t intact  = claimed > CAPACITY ? claimed - CAPACITY : 0;
  if (intact <= begin) {
    return static_cast<uint32_t>(end - begin);
  }
  const uint64_t lost = std::min(intact, end) - begin;
  std::copy(out + lost, out + (end - begin), out);
  return static_cast<uint32_t>(end - std::min(intact, end));
}

} // namespace kelvorande::ducker
