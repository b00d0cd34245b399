#include "render/controls.hpp"

#include "render/bars.hpp"
#include "render/canvas.hpp"
#include "render/knob.hpp"
#include "render/paint.hpp"

#include <cstdio>
#include <numbers>

namespace kelvorande {

namespace {

constexpr double CAPTION_SIZE = 9.0;
constexpr double CAPTION_GAP  = 13.0; // caption baseline below the bottom of the knob's circle

void draw_knob(cairo_t* cr, int i, float value) noexcept
{
  const double cx = KNOB_CX[i & 1];
  const double cy = KNOB_CY[i >> 1];

  // The text drawn before leaves a current point; without a fresh path the arc would join it.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, KNOB_RADIUS, 0.0, 2.0 * std::numbers::pi);
  set_colour(cr, COL_WELL);
  cairo_fill(cr);

  cairo_arc(cr, cx, cy, KNOB_RADIUS, 0.0, 2.0 * std::numbers::pi);
  set_colour(cr, COL_RIM);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);

  const Point end = knob_pointer_end(i, knob_position(i, value));
  cairo_move_to(cr, cx, cy);
  cairo_line_to(cr, end.x, end.y);
  set_colour(cr, COL_HIGHLIGHT);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);

  // Centred by its inked extent, measured with the caption's own font and size.
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, CAPTION_SIZE);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, knob_names[i], &ext);
  draw_text(cr,
            knob_names[i],
            cx - ext.width / 2.0 - ext.x_bearing,
            cy + KNOB_RADIUS + CAPTION_GAP,
            CAPTION_SIZE,
            COL_TEXT);
}

void draw_keypass_button(cairo_t* cr, float keypass) noexcept
{
  const bool on = keypass > 0.5f; // strictly: 0.5 and NaN are off

  cairo_rectangle(cr, BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H);
  set_colour(cr, on ? COL_KEYPASS_ON : COL_WELL);
  cairo_fill(cr);

  cairo_rectangle(cr, BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H);
  set_colour(cr, COL_RIM);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);

  // Both states start at the same x; neither is centred in the button.
  draw_text(cr, on ? "ON" : "OFF", 822.0, 218.0, 10.0, COL_HIGHLIGHT);
  draw_text(cr, "KeyPass", 816.0, 240.0, CAPTION_SIZE, COL_TEXT);
}

// The GR bar is smaller than the level bars: 10 high, with a one size smaller caption.
void draw_gr_bar(cairo_t* cr, float gain) noexcept
{
  draw_text(cr, "GR", 8.0, GR_BAR_Y + 8.0, 9.0, COL_TEXT);

  cairo_rectangle(cr, PLOT_X, GR_BAR_Y, PLOT_W, GR_BAR_H);
  set_colour(cr, COL_WELL);
  cairo_fill(cr);

  const float f = gr_fill_fraction(gain);
  if (f > 0.0f) {
    cairo_rectangle(cr, PLOT_X, GR_BAR_Y, static_cast<double>(f) * PLOT_W, GR_BAR_H);
    set_colour(cr, COL_GR);
    cairo_fill(cr);
  }

  cairo_rectangle(cr, PLOT_X, GR_BAR_Y, PLOT_W, GR_BAR_H);
  set_colour(cr, COL_BAR_OUTLINE);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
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

  cairo_rectangle(cr, PANEL_X, PANEL_Y, PANEL_W, PANEL_H);
  set_colour(cr, COL_PANEL);
  cairo_fill(cr);

  const float knob_values[KNOB_COUNT] = { relaxed_load(ui.threshold_db),
                                          relaxed_load(ui.amount_db),
                                          relaxed_load(ui.attack_ms),
                                          relaxed_load(ui.release_ms) };
  for (int i = 0; i < KNOB_COUNT; ++i) {
    draw_knob(cr, i, knob_values[i]);
  }

  draw_keypass_button(cr, relaxed_load(ui.keypass));
  draw_bar(cr, "KEY", KEY_BAR_Y, relaxed_load(ui.key_level), COL_KEY);
  draw_bar(
    cr, "OUT", OUT_BAR_Y, relaxed_load(ui.out_level), COL_SOURCE); // the source trace's colour
  draw_gr_bar(cr, relaxed_load(ui.gain));
  draw_gr_scale(cr);
}

} // namespace kelvorande
