// SPDX-License-Identifier: ISC
// The meters that the output ports and the meter file carry: each block's peaks held for 40 ms
// before they fall to the newer blocks' values, and the gain held at its lowest likewise. Hosts
// read the ports at 15 to 40 Hz and the UI reads the file at 60 Hz, while blocks come far more
// often; with the hold, a reader at 25 Hz or faster sees every block's peaks.
#pragma once

#include "meter_snapshot.hpp"

#include <cstdint>

namespace kelvorande::ducker {

// Time is counted in frames and cut into slices of an eighth of the hold. Each slice keeps the
// merged meters of the blocks that ended in it; what the meters show is the merge of the current
// slice and the eight before it. A block's peaks therefore stay for at least the hold (eight whole
// slices) and leave before the hold and one slice more, whatever the block sizes: a fixed record,
// constant work per block.
class PeakHold {
public:
  static constexpr double HOLD_SECONDS = 0.04;

  explicit PeakHold(double rate) noexcept;

  // Back to nothing held.
  void reset() noexcept;

  // Audio thread: takes one block's meters, `frames` long, and returns what the meters show
  // after it. No allocation, no system call.
  MeterSnapshot add(const MeterSnapshot& block, uint32_t frames) noexcept;

private:
  static constexpr uint64_t SLICES = 8; // slices in a hold; one more is the current one

  struct Slice {
    uint64_t      index; // which slice of time; valid only when `used`
    bool          used;
    MeterSnapshot meters;
  };

  uint64_t slice_frames_ = 1;
  uint64_t frames_done_  = 0; // since instantiation or the last reset
  Slice    slices_[SLICES + 1]{};
};

} // namespace kelvorande::ducker
