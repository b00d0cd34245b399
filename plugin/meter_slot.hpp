// SPDX-License-Identifier: ISC
// The hand-over of the held meters from the audio threads to the meter file's writer thread.
#pragma once

#include "meter_snapshot.hpp"

#include <atomic>
#include <cstdint>

namespace kelvorande::ducker {

// One snapshot behind a sequence number that is odd while a store is under way. Every instance
// of the process stores into the same slot, so it holds whichever stored last, as the file does.
// A store is a compare-and-swap and five stores, with no retry: a block that meets another
// instance's store half done is dropped, the other one being as new. The reader copies and
// checks the sequence again, and tries again a few times at most.
class MeterSlot {
public:
  // Any audio thread, once a block: never waits, never calls the system.
  void store(const MeterSnapshot& snapshot) noexcept;

  // The writer thread: true with the newest snapshot when one was stored since `*seen`, which
  // then becomes its sequence; false, with both untouched, when none was or a store kept
  // getting in the way (it is there the next time).
  bool take_newer(uint32_t* seen, MeterSnapshot* out) const noexcept;

private:
  std::atomic<uint32_t> sequence_{ 0 };
  std::atomic<uint32_t> words_[4] = {}; // the snapshot's four floats, bit for bit
};

} // namespace kelvorande::ducker
