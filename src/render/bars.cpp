// SPDX-License-Identifier: ISC
#include "render/bars.hpp"

#include "meters/gain_reduction.hpp"

#include <cstdio>

namespace kelvorande {

namespace {

// Fills this short or shorter are not drawn: a sliver under the outline would only smudge it.
constexpr float MIN_FILL = 0.002f;

float limit_fill(float fraction) noexcept
{
  // `!(>= 0)` also turns away NaN, which must never reach the fill.
  if (!(fraction >= 0.0f)) {
    return 0.0f;
  }
  const float v = fraction > 1.0f ? 1.0f : fraction;
  return v > MIN_FILL ? v : 0.0f;
}

// A bar on its track: the caption `caption_dy` below the track's top, the track, `fraction` of
// it filled from the left, and the outline over the fill.
void draw_track(FramePainter& p, const char* caption, double caption_dy, double caption_size,
                const Face& track, float fraction, Rgb fill) noexcept
{
  p.text(caption, 8.0, track.y + caption_dy, caption_size, COL_TEXT);
  p.face(track);
  if (fraction > 0.0f) {
    p.rect(track.x, track.y, static_cast<double>(fraction) * track.w, track.h, fill);
  }
  p.outline(track.x, track.y, track.w, track.h, 1.0, COL_BAR_OUTLINE);
}

// Each label stands where a fill of that many dB ends, the fill growing from the track's left
// end: "0" at the left, "-48" at the right, a reduction of r dB read as -r like the graph's own
// GR scale. Every label starts 10 units before its point.
void draw_gr_scale(FramePainter& p) noexcept
{
  char label[8];
  for (int j = 0; j <= 4; ++j) {
    std::snprintf(label, sizeof label, "%d", -12 * j);
    p.text(label, PLOT_X + j * 0.25 * PLOT_W - 10.0, 440.0, 8.0, COL_TEXT);
  }
}

} // namespace

float bar_fill_fraction(float value) noexcept
{
  return limit_fill(value);
}

float gr_fill_fraction(float gain) noexcept
{
  return limit_fill(gain_reduction_db(gain) / static_cast<float>(GR_MAX));
}

void draw_bar(FramePainter& p, const char* caption, const Face& track, float value,
              Rgb fill) noexcept
{
  // The caption's baseline 4 above the track's bottom.
  draw_track(p, caption, 14.0, 10.0, track, bar_fill_fraction(value), fill);
}

// The GR bar is smaller than the level bars: 10 high, with a one size smaller caption, and its
// scale below it.
void draw_gr_bar(FramePainter& p, float gain) noexcept
{
  draw_track(p, "GR", 8.0, 9.0, GR_TRACK, gr_fill_fraction(gain), COL_GR);
  draw_gr_scale(p);
}

} // namespace kelvorande
