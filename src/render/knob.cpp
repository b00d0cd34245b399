// SPDX-License-Identifier: ISC
#include "render/knob.hpp"

#include "render/canvas.hpp"

#include <cmath>
#include <numbers>

namespace kelvorande {

namespace {

// Each knob's full travel is its parameter's full range: n = (value - low) / span.
struct KnobRange {
  float low, span;
};
constexpr KnobRange KNOB_RANGES[KNOB_COUNT] = {
  { -72.0f, 72.0f }, // threshold, dB
  { 0.0f, 48.0f },   // amount, dB
  { 0.5f, 199.5f },  // attack, ms
  { 10.0f, 1990.0f } // release, ms
};

constexpr double SWEEP_START_DEG = 135.0;
constexpr double SWEEP_DEG       = 270.0;
constexpr double POINTER_LENGTH  = 0.7 * KNOB_RADIUS; // 13.3

} // namespace

float knob_position(int knob, float value) noexcept
{
  const KnobRange& range = KNOB_RANGES[knob];
  const float      n     = (value - range.low) / range.span;
  if (std::isnan(n)) {
    return 0.0f;
  }
  return n < 0.0f ? 0.0f : n > 1.0f ? 1.0f : n;
}

double knob_angle(float n) noexcept
{
  return (static_cast<double>(n) * SWEEP_DEG + SWEEP_START_DEG) * std::numbers::pi / 180.0;
}

Point knob_pointer_end(int knob, float n) noexcept
{
  const double theta = knob_angle(n);
  return Point{ KNOB_CX[knob & 1] + POINTER_LENGTH * std::cos(theta),
                KNOB_CY[knob >> 1] + POINTER_LENGTH * std::sin(theta) };
}

} // namespace kelvorande
