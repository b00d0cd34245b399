#include "render/controls.hpp"

#include "render/bars.hpp"
#include "render/canvas.hpp"
#include "render/frame_scratch.hpp"
#include "render/knob.hpp"
#include "render/outline.hpp"
#include "render/paint.hpp"
#include "render/raster.hpp"
#include "render/rects.hpp"

#include <cstdio>
#include <numbers>

namespace kelvorande {

namespace {

constexpr double CAPTION_SIZE = 9.0;
constexpr double CAPTION_GAP  = 13.0; // caption baseline below the bottom of the knob's circle

// Device rectangle of a logical one, and the ring of a logical rectangle stroked `width` wide.
void fill_logical(const PixelTarget& t, double x, double y, double w, double h, const Paint& p)
{
  const double s = t.scale;
  fill_rect(t, x * s, y * s, (x + w) * s, (y + h) * s, p);
}

void outline_logical(const PixelTarget& t, double x, double y, double w, double h, double width,
                     const Paint& p)
{
  const double s = t.scale, k = width / 2;
  const double outer[4] = { (x - k) * s, (y - k) * s, (x + w + k) * s, (y + h + k) * s };
  const double inner[4] = { (x + k) * s, (y + k) * s, (x + w - k) * s, (y + h - k) * s };
  fill_ring(t, outer, inner, p);
}

void draw_knob(cairo_t* cr, int i, float value) noexcept
{
  const double cx = KNOB_CX[i & 1];
  const double cy = KNOB_CY[i >> 1];
  {
    FrameScratch* fs = frame_scratch(cr);
    DirectPixels  px(cr);
    if (fs != nullptr && px.ok()) {
      const PixelTarget& t = px.target();
      const double       s = t.scale;
      Rasterizer&        r = fs->raster;
      add_circle(r, cx * s, cy * s, KNOB_RADIUS * s, false); // face
      r.fill(t, paint_of(COL_WELL));
      add_circle(r, cx * s, cy * s, (KNOB_RADIUS + 0.6) * s, false); // rim, 1.2 wide
      add_circle(r, cx * s, cy * s, (KNOB_RADIUS - 0.6) * s, true);
      r.fill(t, paint_of(COL_RIM));
      const Point end     = knob_pointer_end(i, knob_position(i, value));
      const Point ends[2] = { { cx * s, cy * s }, { end.x * s, end.y * s } };
      add_polyline_stroke(r, ends, 2, 1.0 * s, fs->joints); // pointer, 2 wide
      r.fill(t, paint_of(COL_HIGHLIGHT));
    }
  }

  // Centred by its inked extent, measured with the caption's own font and size.
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, CAPTION_SIZE);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, knob_names[i], &ext);
  draw_text(cr, knob_names[i], cx - ext.width / 2.0 - ext.x_bearing, cy + KNOB_RADIUS + CAPTION_GAP,
            CAPTION_SIZE, COL_TEXT);
}

void draw_keypass_button(cairo_t* cr, float keypass) noexcept
{
  const bool on = keypass > 0.5f; // strictly: 0.5 and NaN are off
  {
    DirectPixels px(cr);
    if (px.ok()) {
      fill_logical(px.target(), BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H,
                   paint_of(on ? COL_KEYPASS_ON : COL_WELL));
      outline_logical(px.target(), BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H, 1.2, paint_of(COL_RIM));
    }
  }
  // Both states start at the same x; neither is centred in the button.
  draw_text(cr, on ? "ON" : "OFF", 822.0, 218.0, 10.0, COL_HIGHLIGHT);
  draw_text(cr, "KeyPass", 816.0, 240.0, CAPTION_SIZE, COL_TEXT);
}

// The GR bar is smaller than the level bars: 10 high, with a one size smaller caption.
void draw_gr_bar(cairo_t* cr, float gain) noexcept
{
  draw_text(cr, "GR", 8.0, GR_BAR_Y + 8.0, 9.0, COL_TEXT);

  DirectPixels px(cr);
  if (!px.ok()) {
    return;
  }
  fill_logical(px.target(), PLOT_X, GR_BAR_Y, PLOT_W, GR_BAR_H, paint_of(COL_WELL));
  const float f = gr_fill_fraction(gain);
  if (f > 0.0f) {
    fill_logical(px.target(), PLOT_X, GR_BAR_Y, static_cast<double>(f) * PLOT_W, GR_BAR_H,
                 paint_of(COL_GR));
  }
  outline_logical(px.target(), PLOT_X, GR_BAR_Y, PLOT_W, GR_BAR_H, 1.0, paint_of(COL_BAR_OUTLINE));
}

// Laid out from the track's right end, reading -48 at the left and 0 at the right, while the fill
// grows from the left end. The two are deliberately not mirrored to match each other.
void draw_gr_scale(cairo_t* cr) noexcept
{
  char label[8];
  for (int j = 0; j <= 4; ++j) {
    std::snprintf(label, sizeof label, "%d", -12 * j);
    draw_text(cr, label, PLOT_RIGHT - j * 0.25 * PLOT_W - 10.0, 440.0, 8.0, COL_TEXT);
  }
}

} // namespace

void draw_control_panel(UiInstance& ui) noexcept
{
  cairo_t* cr = ui.img_cr;
  {
    DirectPixels px(cr);
    if (px.ok()) {
      fill_logical(px.target(), PANEL_X, PANEL_Y, PANEL_W, PANEL_H, paint_of(COL_PANEL));
    }
  }

  const float knob_values[KNOB_COUNT] = { relaxed_load(ui.threshold_db), relaxed_load(ui.amount_db),
                                          relaxed_load(ui.attack_ms), relaxed_load(ui.release_ms) };
  for (int i = 0; i < KNOB_COUNT; ++i) {
    draw_knob(cr, i, knob_values[i]);
  }

  draw_keypass_button(cr, relaxed_load(ui.keypass));
  draw_bar(cr, "KEY", KEY_BAR_Y, relaxed_load(ui.key_level), COL_KEY);
  draw_bar(cr, "OUT", OUT_BAR_Y, relaxed_load(ui.out_level),
           COL_SOURCE); // the source trace's colour
  draw_gr_bar(cr, relaxed_load(ui.gain));
  draw_gr_scale(cr);
}

} // namespace kelvorande
