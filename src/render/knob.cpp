// SPDX-License-Identifier: ISC
#include "render/knob.hpp"

#include "render/canvas.hpp"
#include "render/faces.hpp"

#include <cmath>
#include <numbers>

namespace kelvorande {

namespace {

constexpr double SWEEP_START_DEG = 135.0;
constexpr double SWEEP_DEG       = 270.0;
constexpr double POINTER_LENGTH  = 0.7 * KNOB_RADIUS; // 13.3
constexpr double CAPTION_GAP     = 13.0; // caption baseline below the bottom of the knob's circle

} // namespace

float knob_position(int knob, float value) noexcept
{
  // The knob's full travel is its parameter's full range.
  const float n = (value - knob_parameter(knob).min) / knob_span(knob);
  // NaN fails both comparisons below and would be returned as it is, so it is caught first.
  if (std::isnan(n)) {
    return 0.0f;
  }
  return n < 0.0f ? 0.0f : n > 1.0f ? 1.0f : n;
}

double knob_angle(float n) noexcept
{
  // Halfway, 0.5 * 270 + 135 gives 270 degrees, which points straight up on screen.
  return (static_cast<double>(n) * SWEEP_DEG + SWEEP_START_DEG) * std::numbers::pi / 180.0;
}

Point knob_pointer_end(int knob, float n) noexcept
{
  const double theta = knob_angle(n);
  // The low bit of the index picks the column and the next bit the row: knob 2 takes KNOB_CX[0]
  // and KNOB_CY[1].
  return Point{ KNOB_CX[knob & 1] + POINTER_LENGTH * std::cos(theta),
                KNOB_CY[knob >> 1] + POINTER_LENGTH * std::sin(theta) };
}

void draw_knob(FramePainter& p, int i, float value) noexcept
{
  const double cx = KNOB_CX[i & 1];
  const double cy = KNOB_CY[i >> 1];
  p.circle(cx, cy, KNOB_RADIUS, COL_WELL);
  p.ring(cx, cy, KNOB_RADIUS, 1.2, COL_RIM);
  // knob_position limits the value first, so the pointer stays within the sweep even for a value
  // out of range or NaN.
  Point pointer[2] = { { cx, cy }, knob_pointer_end(i, knob_position(i, value)) };
  p.polyline(pointer, 2, 2.0, COL_HIGHLIGHT);
  p.text_centred(knob_names[i], cx, cy + KNOB_RADIUS + CAPTION_GAP, CAPTION_SIZE, COL_TEXT);
}

} // namespace kelvorande
