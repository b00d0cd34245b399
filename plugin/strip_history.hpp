// SPDX-License-Identifier: ISC
// What the mixer strip's picture shows, as the audio thread hands it over: one step for about
// every 1/60 s of audio, in a ring that run() writes without ever waiting and that render()
// reads on the host's GUI thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelvorande::ducker {

// One step of audio: the lowest gain (linear, 1 = no reduction) and the highest key peak (linear
// amplitude) over it.
struct StripStep {
  float gain;
  float key;
};

// Single producer (run()), single consumer (render()), no lock: the producer overwrites the
// oldest steps when the consumer falls behind, so the consumer always finds the newest ones.
class StripRing {
public:
  static constexpr uint32_t CAPACITY = 512; // 8.5 s at 60 steps a second

  // Audio thread: a few stores, never a wait.
  void push(StripStep step) noexcept;

  // The consumer's thread. Copies into `out`, oldest first, the steps pushed since the first
  // `*taken` ones, at most `max` of them and the newest if there are more; steps overwritten
  // while it copied are left out. Sets `*taken` to the count of steps pushed so far and returns
  // how many it copied.
  uint32_t take(uint64_t* taken, StripStep* out, uint32_t max) const noexcept;

private:
  // Steps whose writing has begun (claimed_) and ended (written_), counted from the start; the
  // step numbered i lives in slot i % CAPACITY.
  std::atomic<uint64_t> claimed_{ 0 };
  std::atomic<uint64_t> written_{ 0 };
  std::atomic<float>    gain_[CAPACITY]{};
  std::atomic<float>    key_[CAPACITY]{};
};

} // namespace kelvorande::ducker
