// SPDX-License-Identifier: ISC
#include "peak_hold.hpp"

#include "meter_peaks.hpp"

#include <cmath>

namespace kelvorande::ducker {

PeakHold::PeakHold(double rate) noexcept
{
  // The rate is between 1 Hz and 10 MHz (instantiate refuses others): 1 to 50000 frames.
  const double slice = std::ceil(rate * HOLD_SECONDS / static_cast<double>(SLICES));
  slice_frames_      = slice >= 1.0 ? static_cast<uint64_t>(slice) : 1;
}

void PeakHold::reset() noexcept
{
  frames_done_ = 0;
  for (Slice& s : slices_) {
    s.used = false;
  }
}

MeterSnapshot PeakHold::add(const MeterSnapshot& block, uint32_t frames) noexcept
{
  // A block counts in the slice in which it ends.
  frames_done_ += frames;
  const uint64_t now  = frames_done_ / slice_frames_;
  Slice&         slot = slices_[now % (SLICES + 1)];
  if (slot.used && slot.index == now) {
    merge_peaks(slot.meters, block);
  } else {
    slot = { now, true, block }; // whatever was here is older than the hold
  }

  MeterSnapshot shown = block;
  for (const Slice& s : slices_) {
    if (s.used && now - s.index <= SLICES) {
      merge_peaks(shown, s.meters);
    }
  }
  return shown;
}

} // namespace kelvorande::ducker
