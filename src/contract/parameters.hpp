// SPDX-License-Identifier: ISC
// The control parameters, one row per control port: their ranges and defaults. The UI's defaults,
// knobs and drags and the effect's settings all read them here; the Turtle description gives the
// same numbers, and a test holds the two together.
#pragma once

#include "port_map.hpp"

#include <cstdint>

namespace kelvorande {

struct Parameter {
  uint32_t port;
  float    min;
  float    max;
  float    def;
};

// Rows in port order, from PORT_THRESHOLD on.
inline constexpr Parameter PARAMETERS[] = {
  { PORT_THRESHOLD, -72.0f, 0.0f, -24.0f }, // dB
  { PORT_AMOUNT, 0.0f, 48.0f, 15.0f },      // dB
  { PORT_ATTACK, 0.5f, 200.0f, 10.0f },     // ms
  { PORT_RELEASE, 10.0f, 2000.0f, 200.0f }, // ms
  { PORT_KEYPASS, 0.0f, 1.0f, 0.0f },       // off / on
  { PORT_KEY_LEVEL, 0.0f, 1.0f, 0.0f },     // linear
  { PORT_OUT_LEVEL, 0.0f, 1.0f, 0.0f },     // linear
  { PORT_GAIN, 0.0f, 1.0f, 1.0f },          // linear factor
  { PORT_ENABLED, 0.0f, 1.0f, 1.0f },       // the host's bypass: off / on
};
inline constexpr int PARAMETER_COUNT = static_cast<int>(sizeof PARAMETERS / sizeof PARAMETERS[0]);

// The row of a control port (PORT_THRESHOLD .. PORT_ENABLED).
constexpr const Parameter& parameter(uint32_t port) noexcept
{
  return PARAMETERS[port - PORT_THRESHOLD];
}

static_assert([] {
  for (uint32_t p = PORT_THRESHOLD; p < PORT_COUNT; ++p) {
    if (parameter(p).port != p) {
      return false;
    }
  }
  return PORT_THRESHOLD + PARAMETER_COUNT == PORT_COUNT;
}());

// The knobs in their fixed order: knob i writes port KNOB_PORTS[i].
inline constexpr int      KNOB_COUNT             = 4;
inline constexpr uint32_t KNOB_PORTS[KNOB_COUNT] = { PORT_THRESHOLD, PORT_AMOUNT, PORT_ATTACK,
                                                     PORT_RELEASE };

// A knob's full travel is its parameter's full range, on screen and under a drag: the drag covers
// it in this many logical units of vertical travel.
inline constexpr float KNOB_DRAG_TRAVEL = 150.0f;

constexpr const Parameter& knob_parameter(int knob) noexcept
{
  return parameter(KNOB_PORTS[knob]);
}

constexpr float knob_span(int knob) noexcept
{
  return knob_parameter(knob).max - knob_parameter(knob).min;
}

// Change of knob i's value per logical unit of vertical travel.
constexpr float knob_drag_step(int knob) noexcept
{
  return knob_span(knob) / KNOB_DRAG_TRAVEL;
}

} // namespace kelvorande
