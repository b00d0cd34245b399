// SPDX-License-Identifier: ISC
#include "render/controls.hpp"

#include "render/bars.hpp"
#include "render/canvas.hpp"
#include "render/faces.hpp"
#include "render/knob.hpp" // draw_knob
#include "render/readouts.hpp"

namespace kelvorande {

namespace {

void draw_keypass_button(FramePainter& p, float keypass) noexcept
{
  const bool on = keypass > 0.5f; // strictly: 0.5 and NaN are off
  p.rect(BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H, on ? COL_KEYPASS_ON : COL_WELL);
  p.outline(BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H, 1.2, COL_RIM);
  // Both states start at the same x; neither is centred in the button.
  p.text(on ? "ON" : "OFF", 822.0, 218.0, 10.0, COL_HIGHLIGHT);
  p.text("KeyPass", 816.0, 240.0, CAPTION_SIZE, COL_TEXT);
}

} // namespace

void draw_control_panel(FramePainter& p, const UiState& ui) noexcept
{
  p.face(PANEL_FACE);

  const float knob_values[KNOB_COUNT] = { relaxed_load(ui.threshold_db), relaxed_load(ui.amount_db),
                                          relaxed_load(ui.attack_ms), relaxed_load(ui.release_ms) };
  for (int i = 0; i < KNOB_COUNT; ++i) {
    draw_knob(p, i, knob_values[i]);
  }

  draw_keypass_button(p, relaxed_load(ui.keypass));
  draw_bar(p, "KEY", KEY_TRACK, relaxed_load(ui.key_level), COL_KEY);
  draw_bar(p, "OUT", OUT_TRACK, relaxed_load(ui.out_level),
           COL_SOURCE); // the source trace's colour
  const float gain = relaxed_load(ui.gain);
  draw_gr_bar(p, gain);

  // The readouts last, all text, after the bars' last text: the values the knobs and the GR bar
  // were drawn with.
  draw_knob_values(p, knob_values, ui.drag_mode);
  draw_gr_readout(p, gain, ui);
}

} // namespace kelvorande
