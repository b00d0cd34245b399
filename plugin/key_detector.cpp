// SPDX-License-Identifier: ISC
#include "key_detector.hpp"

#include <cmath>

namespace kelvorande::ducker {

namespace {

// Magnitudes below this are silence; zeroing them keeps denormals out of the held level.
constexpr float SILENCE = 1e-20f;

} // namespace

void KeyDetector::set_sample_rate(double rate) noexcept
{
  const double len = std::round(HOLD_SECONDS * rate);
  hold_len_        = len >= 1.0 && len < 1e9 ? static_cast<uint32_t>(len) : 1u;
  reset();
}

void KeyDetector::reset() noexcept
{
  held_        = 0.0f;
  window_peak_ = 0.0f;
  hold_left_   = hold_len_;
}

float KeyDetector::process(float magnitude) noexcept
{
  // NaN fails the comparison and counts as silence, so it can never stick in the held level.
  const float x = magnitude >= SILENCE ? magnitude : 0.0f;
  if (x >= held_) {
    held_        = x;
    window_peak_ = 0.0f;
    hold_left_   = hold_len_;
    return held_;
  }
  if (x > window_peak_) {
    window_peak_ = x;
  }
  if (--hold_left_ == 0) {
    held_        = window_peak_;
    window_peak_ = 0.0f;
    hold_left_   = hold_len_;
  }
  return held_;
}

} // namespace kelvorande::ducker
