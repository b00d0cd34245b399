// SPDX-License-Identifier: ISC
#include "input/drag.hpp"

#include "input/hit_test.hpp"
#include "render/canvas.hpp"
#include "render/knob.hpp"
#include "state/port_fields.hpp"

#include <cmath>

namespace kelvorande {

namespace {

float clamp(float v, float lo, float hi) noexcept
{
  if (v < lo) {
    return lo;
  }
  if (v > hi) {
    return hi;
  }
  return v;
}

// Knob drags count whole logical units of travel.
int32_t truncate_y(double y) noexcept
{
  return static_cast<int32_t>(y);
}

// A press that hits a knob or a line: the drag, and with it the host's gesture, starts over.
void start_drag(UiState& ui, const PortSink& ports, int32_t mode) noexcept
{
  end_drag(ui, ports);
  ui.drag_mode = mode;
  ports.touch(ports.context, drag_port(mode), true);
}

} // namespace

float* knob_field(UiState& ui, int knob) noexcept
{
  return knob >= 0 && knob < KNOB_COUNT ? port_field(ui, KNOB_PORTS[knob]) : nullptr;
}

uint32_t drag_port(int32_t mode) noexcept
{
  if (mode == DRAG_THRESHOLD) {
    return PORT_THRESHOLD;
  }
  if (mode == DRAG_AMOUNT) {
    return PORT_AMOUNT;
  }
  if (mode >= DRAG_KNOB0 && mode < DRAG_KNOB0 + KNOB_COUNT) {
    return KNOB_PORTS[mode - DRAG_KNOB0];
  }
  return 0;
}

float knob_drag_value(int knob, float start_value, int32_t start_y, int32_t y) noexcept
{
  // A knob shows a value that is not a number at the start of its sweep; a drag from it starts
  // there too, instead of sending the host NaN, which no clamp would catch.
  if (std::isnan(start_value)) {
    start_value = knob_parameter(knob).min;
  }
  const int32_t up = start_y - y; // positive when the pointer moved up
  return clamp(start_value + static_cast<float>(up) * knob_drag_step(knob),
               knob_parameter(knob).min, knob_parameter(knob).max);
}

float threshold_line_value(double y) noexcept
{
  return clamp(y_to_db(y), static_cast<float>(DB_MIN), 0.0f);
}

float amount_line_value(double y) noexcept
{
  return clamp(y_to_gr(y), 0.0f, static_cast<float>(GR_MAX));
}

void handle_press(UiState& ui, const PortSink& ports, double x, double y) noexcept
{
  const Hit hit = hit_test(ui, x, y);
  switch (hit.target) {
    case HitTarget::knob:
      start_drag(ui, ports, DRAG_KNOB0 + hit.knob);
      ui.drag_start_y     = truncate_y(y);
      ui.drag_start_value = relaxed_load(*knob_field(ui, hit.knob));
      break;
    case HitTarget::keypass:
      // A gesture of its own, which leaves a drag in progress alone. Anything above 0.5 counts
      // as on; the UI itself only ever writes 0 or 1.
      ports.touch(ports.context, PORT_KEYPASS, true);
      ports.write(ports.context, PORT_KEYPASS, relaxed_load(ui.keypass) > 0.5f ? 0.0f : 1.0f);
      ports.touch(ports.context, PORT_KEYPASS, false);
      break;
    case HitTarget::amount_line:
      start_drag(ui, ports, DRAG_AMOUNT);
      break;
    case HitTarget::threshold_line:
      start_drag(ui, ports, DRAG_THRESHOLD);
      break;
    case HitTarget::none:
      break;
  }
}

void handle_release(UiState& ui, const PortSink& ports) noexcept
{
  end_drag(ui, ports);
}

void end_drag(UiState& ui, const PortSink& ports) noexcept
{
  if (ui.drag_mode != DRAG_NONE) {
    ports.touch(ports.context, drag_port(ui.drag_mode), false);
    ui.drag_mode = DRAG_NONE;
  }
}

void handle_motion(UiState& ui, const PortSink& ports, double y) noexcept
{
  const int32_t mode = ui.drag_mode;
  if (mode == DRAG_THRESHOLD) {
    ports.write(ports.context, PORT_THRESHOLD, threshold_line_value(y));
  } else if (mode == DRAG_AMOUNT) {
    ports.write(ports.context, PORT_AMOUNT, amount_line_value(y));
  } else if (mode >= DRAG_KNOB0 && mode < DRAG_KNOB0 + KNOB_COUNT) {
    // From the press's values, not the last motion's, so a clamp leaves no dead zone.
    const int knob = mode - DRAG_KNOB0;
    ports.write(ports.context, KNOB_PORTS[knob],
                knob_drag_value(knob, ui.drag_start_value, ui.drag_start_y, truncate_y(y)));
  }
}

} // namespace kelvorande
