#include "render/bars.hpp"

#include "render/paint.hpp"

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

  cairo_rectangle(cr, PLOT_X, y, PLOT_W, BAR_H);
  set_colour(cr, COL_WELL);
  cairo_fill(cr);

  const float v = bar_fill_fraction(value);
  if (v > 0.0f) {
    cairo_rectangle(cr, PLOT_X, y, static_cast<double>(v) * PLOT_W, BAR_H);
    set_colour(cr, fill);
    cairo_fill(cr);
  }

  cairo_rectangle(cr, PLOT_X, y, PLOT_W, BAR_H);
  set_colour(cr, COL_BAR_OUTLINE);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

} // namespace kelvorande
