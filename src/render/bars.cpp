// SPDX-License-Identifier: ISC
#include "render/bars.hpp"

#include "meters/gain_reduction.hpp"

namespace kelvorande {

namespace {

// Fills this short or shorter are not drawn: a sliver under the outline would only smudge it.
constexpr float MIN_FILL = 0.002f;

constexpr float GR_FULL_DB = 48.0f;

float limit_fill(float fraction) noexcept
{
  // `!(>= 0)` also turns away NaN, which must never reach cairo.
  if (!(fraction >= 0.0f)) {
    return 0.0f;
  }
  const float v = fraction > 1.0f ? 1.0f : fraction;
  return v > MIN_FILL ? v : 0.0f;
}

} // namespace

float bar_fill_fraction(float value) noexcept
{
  return limit_fill(value);
}

float gr_fill_fraction(float gain) noexcept
{
  return limit_fill(gain_reduction_db(gain) / GR_FULL_DB);
}

void draw_bar(FramePainter& p, const char* caption, const Face& track, float value,
              Rgb fill) noexcept
{
  p.text(caption, 8.0, track.y + 14.0, 10.0, COL_TEXT); // baseline 4 above the track's bottom
  p.face(track);
  const float v = bar_fill_fraction(value);
  if (v > 0.0f) {
    p.rect(track.x, track.y, static_cast<double>(v) * track.w, track.h, fill);
  }
  p.outline(track.x, track.y, track.w, track.h, 1.0, COL_BAR_OUTLINE); // over the fill
}

// The GR bar is smaller than the level bars: 10 high, with a one size smaller caption.
void draw_gr_bar(FramePainter& p, float gain) noexcept
{
  p.text("GR", 8.0, GR_TRACK.y + 8.0, 9.0, COL_TEXT);
  p.face(GR_TRACK);
  const float f = gr_fill_fraction(gain);
  if (f > 0.0f) {
    p.rect(GR_TRACK.x, GR_TRACK.y, static_cast<double>(f) * GR_TRACK.w, GR_TRACK.h, COL_GR);
  }
  p.outline(GR_TRACK.x, GR_TRACK.y, GR_TRACK.w, GR_TRACK.h, 1.0, COL_BAR_OUTLINE);
}

} // namespace kelvorande
