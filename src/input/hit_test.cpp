// SPDX-License-Identifier: ISC
#include "input/hit_test.hpp"

#include "render/canvas.hpp"

#include <cmath>

namespace kelvorande {

namespace {

bool on_knob(int knob, double x, double y) noexcept
{
  const double dx = x - KNOB_CX[knob & 1];
  const double dy = y - KNOB_CY[knob >> 1];
  return dx * dx + dy * dy <= KNOB_HIT_R2;
}

bool on_button(double x, double y) noexcept
{
  return x >= BUTTON_X && x <= BUTTON_X + BUTTON_W && y >= BUTTON_Y && y <= BUTTON_Y + BUTTON_H;
}

} // namespace

Hit hit_test(const UiState& ui, double x, double y) noexcept
{
  for (int knob = 0; knob < KNOB_COUNT; ++knob) {
    if (on_knob(knob, x, y)) {
      return { HitTarget::knob, knob };
    }
  }
  // Right of the plot only the button counts; the lines end at x 760 anyway.
  if (x >= BUTTON_X) {
    return { on_button(x, y) ? HitTarget::keypass : HitTarget::none, -1 };
  }
  if (x < PLOT_X || x > PLOT_RIGHT) {
    return { HitTarget::none, -1 };
  }
  // The amount line wins where both lie within reach (both sit at 352 at their minimum).
  if (std::fabs(y - gr_to_y(relaxed_load(ui.amount_db))) <= LINE_GRAB) {
    return { HitTarget::amount_line, -1 };
  }
  if (std::fabs(y - db_to_y(relaxed_load(ui.threshold_db))) <= LINE_GRAB) {
    return { HitTarget::threshold_line, -1 };
  }
  return { HitTarget::none, -1 };
}

} // namespace kelvorande
