// SPDX-License-Identifier: ISC
#include "render/readouts.hpp"

#include "meters/gain_reduction.hpp"
#include "render/readout_text.hpp"
#include "state/history.hpp"

#include <algorithm>
#include <cstdio>

namespace kelvorande {

bool knob_value_highlighted(int knob, int32_t drag_mode) noexcept
{
  // Relies on the four knob drag codes following DRAG_KNOB0 in knob order: knob 1 lights up for
  // DRAG_KNOB0 + 1 and for DRAG_AMOUNT.
  return drag_mode == DRAG_KNOB0 + knob || (knob == 0 && drag_mode == DRAG_THRESHOLD) ||
         (knob == 1 && drag_mode == DRAG_AMOUNT);
}

void draw_knob_values(FramePainter& p, const float (&values)[KNOB_COUNT],
                      int32_t       drag_mode) noexcept
{
  char text[READOUT_CHARS];
  for (int i = 0; i < KNOB_COUNT; ++i) {
    knob_value_text(i, values[i], text);
    // The knobs stand in two columns, filled row by row: the low bit of i picks the column, the
    // next bit the row, so knob 2 takes KNOB_CX[0] and KNOB_CY[1].
    p.text_centred(text, KNOB_CX[i & 1], KNOB_CY[i >> 1] + KNOB_VALUE_DY, KNOB_VALUE_SIZE,
                   knob_value_highlighted(i, drag_mode) ? COL_HIGHLIGHT : COL_TEXT);
  }
}

void draw_gr_readout(FramePainter& p, float gain, const UiState& ui) noexcept
{
  const float now = gain_reduction_db(gain);
  char        value[READOUT_CHARS];
  // The extra four characters hold "max "; the terminator is already counted in READOUT_CHARS.
  char        deepest[READOUT_CHARS + 4];

  p.text_centred("GR", GR_READOUT_X, GR_CAPTION_Y, GR_CAPTION_SIZE, COL_GR);
  reduction_text(now, value);
  p.text_centred(value, GR_READOUT_X, GR_VALUE_Y, GR_VALUE_SIZE, COL_HIGHLIGHT);
  // Overwrites `value`, so the current reduction must be drawn before this.
  reduction_text(std::max(history_deepest_gr(ui), now), value);
  std::snprintf(deepest, sizeof deepest, "max %s", value);
  p.text_centred(deepest, GR_READOUT_X, GR_DEEPEST_Y, GR_DEEPEST_SIZE, COL_TEXT);
}

} // namespace kelvorande
