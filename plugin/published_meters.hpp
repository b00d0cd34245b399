// SPDX-License-Identifier: ISC
// The instance's meters for its UI in the same process: every block's peaks reach the UI's next
// read, however the two threads' rates compare, without a lock. Blocks come some 190 times a
// second and the UI reads 60 times, so each read gets the highest peaks and the lowest gain of
// all the blocks since the previous read.
#pragma once

#include "meter_snapshot.hpp"

#include <atomic>
#include <cstdint>

namespace kelvorande::ducker {

// One slot, handed back and forth by a state word: the writer fills an empty slot or adds to a
// full one, the reader takes a full one and leaves it empty. Each side moves the state with one
// store or one compare-and-swap and never retries; a block that meets the reader taking the slot
// waits in the writer's own record and goes in with the next block.
class PublishedMeters {
public:
  // One writer: the audio thread, once a block. Never blocks, never waits.
  void publish(const MeterSnapshot& block) noexcept;

  // One reader: the instance's UI. True with the merged meters of every block published since
  // the previous read; false, with `out` untouched, when none was (or, for a moment, while the
  // writer adds one: it is there at the next read).
  bool read(MeterSnapshot* out) noexcept;

private:
  enum State : uint32_t {
    EMPTY,  // the writer's: read, or nothing published yet
    FULL,   // holds unread blocks; either side may claim it
    TAKING, // the reader's, copying the slot out
    ADDING, // the writer's, adding a block to unread ones
  };

  std::atomic<uint32_t> state_{ EMPTY };
  MeterSnapshot         slot_{};    // belongs to whoever holds the state (see above)
  MeterSnapshot         waiting_{}; // the writer's: blocks that could not go into the slot yet
  bool                  has_waiting_ = false;
};

} // namespace kelvorande::ducker
