// SPDX-License-Identifier: ISC
// The key detector: a peak follower that rises at once and holds each peak before it falls.
#pragma once

#include <cstdint>

namespace kelvorande::ducker {

// Each peak is held for HOLD_SECONDS; then the level drops to the highest peak of the window that
// followed it. A held waveform cycle down to 20 Hz (two peaks of |x| every 50 ms) therefore
// never lets the level sag between its peaks, so the threshold decision cannot chatter.
class KeyDetector {
public:
  static constexpr double HOLD_SECONDS = 0.05;

  void set_sample_rate(double rate) noexcept;
  void reset() noexcept;

  // One sample of the key's magnitude (the larger of both channels); returns the held level.
  float process(float magnitude) noexcept;
  float level() const noexcept { return held_; }

private:
  float    held_        = 0.0f;
  float    window_peak_ = 0.0f;
  uint32_t hold_len_    = 1;
  uint32_t hold_left_   = 1;
};

} // namespace kelvorande::ducker
