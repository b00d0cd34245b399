// SPDX-License-Identifier: ISC
// Design canvas: the 900 x 460 logical layout and the value-to-position mappings, with the
// palette (palette.hpp in the contract, which the effect draws in too).
// Drawing and hit testing both use these, so a line or knob is grabbed exactly where it is drawn.
#pragma once

#include "palette.hpp"
#include "parameters.hpp"
#include "raster/point.hpp"
#include "state/history.hpp"

#include <cmath>
#include <cstdint>

namespace kelvorande {

inline constexpr double CANVAS_W = 900.0;
inline constexpr double CANVAS_H = 460.0;

// Plot area of the graph: x 46..760, y 16..352.
inline constexpr double PLOT_X      = 46.0;
inline constexpr double PLOT_Y      = 16.0;
inline constexpr double PLOT_W      = 714.0;
inline constexpr double PLOT_H      = 336.0;
inline constexpr double PLOT_RIGHT  = PLOT_X + PLOT_W; // 760
inline constexpr double PLOT_BOTTOM = PLOT_Y + PLOT_H; // 352

inline constexpr double DB_MIN = -72.0; // bottom of the level axis
// The gain-reduction scale uses the bottom 40 % of the plot height (134.4 units).
inline constexpr double GR_SHARE = 0.4;
inline constexpr double GR_SPAN  = PLOT_H * GR_SHARE;
// The amount line's drag divides by 134.4 itself; the product must round to exactly that.
static_assert(GR_SPAN == 134.4);

// Control panel and the KeyPass button.
inline constexpr double PANEL_X  = 772.0;
inline constexpr double PANEL_Y  = 16.0;
inline constexpr double PANEL_W  = 116.0;
inline constexpr double PANEL_H  = 336.0;
inline constexpr double BUTTON_X = 804.0;
inline constexpr double BUTTON_Y = 201.0;
inline constexpr double BUTTON_W = 56.0;
inline constexpr double BUTTON_H = 26.0;

// Meter bar tracks share the plot's horizontal extent.
inline constexpr double KEY_BAR_Y = 366.0;
inline constexpr double OUT_BAR_Y = 392.0;
inline constexpr double GR_BAR_Y  = 418.0;
inline constexpr double BAR_H     = 18.0;
inline constexpr double GR_BAR_H  = 10.0;

// The knobs in their fixed order: knob i writes port KNOB_PORTS[i].
inline constexpr int      KNOB_COUNT             = 4;
inline constexpr uint32_t KNOB_PORTS[KNOB_COUNT] = { PORT_THRESHOLD, PORT_AMOUNT, PORT_ATTACK,
                                                     PORT_RELEASE };

constexpr const Parameter& knob_parameter(int knob) noexcept
{
  return parameter(KNOB_PORTS[knob]);
}

// Knobs: knob i sits at (KNOB_CX[i & 1], KNOB_CY[i >> 1]).
inline constexpr double      KNOB_CX[2]  = { 802.0, 862.0 };
inline constexpr double      KNOB_CY[2]  = { 62.0, 148.0 };
inline constexpr double      KNOB_RADIUS = 19.0;
inline constexpr double      KNOB_HIT_R2 = 529.0; // a press within 23 units grabs the knob
inline constexpr const char* knob_names[KNOB_COUNT] = { "Threshold", "Amount", "Attack",
                                                        "Release" };
// The knobs' captions and the KeyPass button's, in "Sans" of this size.
inline constexpr double CAPTION_SIZE = 9.0;

// Each axis both ways: a value to its y, and back for the line drags, from a logical y to the value
// a line there shows, in the single precision a port carries. The way back is not clamped: a y off
// the plot gives a value off the axis, which the drag clamps to the parameter's range.

// Level in dB to y on the level axis: 0 dB at the top edge, -72 dB at the bottom.
// NaN has no place on the axis; it lands on the bottom edge like silence.
inline double db_to_y(double db) noexcept
{
  if (std::isnan(db) || db < DB_MIN) {
    return PLOT_BOTTOM;
  }
  if (db > 0.0) {
    return PLOT_Y;
  }
  return (0.0 - db) / (0.0 - DB_MIN) * PLOT_H + PLOT_Y;
}

// Worked out in double precision and rounded once.
inline float y_to_db(double y) noexcept
{
  return static_cast<float>((PLOT_Y - y) / PLOT_H * -DB_MIN);
}

// Gain reduction in dB to y: 0 dB at the bottom edge, 48 dB at 217.6. NaN counts as no reduction.
inline double gr_to_y(double gr) noexcept
{
  if (std::isnan(gr) || gr < 0.0) {
    return PLOT_BOTTOM;
  }
  if (gr > GR_MAX) {
    return PLOT_BOTTOM - GR_SPAN; // 217.6
  }
  return PLOT_BOTTOM - gr / GR_MAX * PLOT_H * GR_SHARE;
}

// The share of the gain-reduction scale is rounded to single precision before it becomes dB.
inline float y_to_gr(double y) noexcept
{
  return static_cast<float>((PLOT_BOTTOM - y) / GR_SPAN) * static_cast<float>(GR_MAX);
}

// A linear level to y, through its dB value in double precision. A level of 0 is -inf dB and a
// negative or NaN level a NaN dB; db_to_y puts both on the bottom edge, above 1.0 on the top.
inline double level_to_y(float level) noexcept
{
  return db_to_y(20.0 * std::log10(static_cast<double>(level)));
}

// History sample i of n (0 = oldest) to x; the newest stands at the right edge and 600 samples span
// 599 intervals, so a full history starts exactly at the left edge.
inline constexpr double SAMPLE_DX = PLOT_W / (HISTORY_LEN - 1);
inline double           sample_to_x(int i, int n) noexcept
{
  return PLOT_RIGHT - static_cast<double>(n - 1 - i) * SAMPLE_DX;
}

} // namespace kelvorande
