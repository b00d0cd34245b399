#include "render/bars.hpp"

#include "render/paint.hpp"
#include "render/raster.hpp"
#include "render/rects.hpp"

#include <cmath>

namespace kelvorande {

namespace {

// Fills this short or shorter are not drawn: a sliver under the outline would only smudge it.
constexpr float MIN_FILL = 0.002f;

constexpr float GR_FULL_DB = 48.0f;
constexpr float GAIN_FLOOR = 0.0005f; // below this a gain shows no reduction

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
  if (!(gain > GAIN_FLOOR)) {
    return 0.0f;
  }
  const float gr = -20.0f * std::log10(gain); // float overload: log10f
  return limit_fill(gr / GR_FULL_DB);
}

void draw_bar(cairo_t* cr, const char* caption, double y, float value, Rgb fill) noexcept
{
  draw_text(cr, caption, 8.0, y + 14.0, 10.0, COL_TEXT); // baseline 4 above the track's bottom

  DirectPixels px(cr);
  if (!px.ok()) {
    return;
  }
  const PixelTarget& t = px.target();
  const double       s = t.scale;
  fill_rect(t, PLOT_X * s, y * s, PLOT_RIGHT * s, (y + BAR_H) * s, paint_of(COL_WELL)); // track

  const float v = bar_fill_fraction(value);
  if (v > 0.0f) {
    fill_rect(t, PLOT_X * s, y * s, (PLOT_X + static_cast<double>(v) * PLOT_W) * s, (y + BAR_H) * s,
              paint_of(fill));
  }

  // The outline, 1 wide, over the fill.
  const double outer[4] = { (PLOT_X - 0.5) * s, (y - 0.5) * s, (PLOT_RIGHT + 0.5) * s,
                            (y + BAR_H + 0.5) * s };
  const double inner[4] = { (PLOT_X + 0.5) * s, (y + 0.5) * s, (PLOT_RIGHT - 0.5) * s,
                            (y + BAR_H - 0.5) * s };
  fill_ring(t, outer, inner, paint_of(COL_BAR_OUTLINE));
}

} // namespace kelvorande
