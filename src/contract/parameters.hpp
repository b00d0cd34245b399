// SPDX-License-Identifier: ISC
// The control parameters, one row per control port: their ranges and defaults. The UI's defaults,
// knobs and drags and the effect's settings all read them here; the Turtle description gives the
// same numbers, and a test holds the two together. The knobs' order and travel are the UI's
// (render/canvas.hpp, render/knob.hpp).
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
  { PORT_SOURCE_LEVEL, 0.0f, 1.0f, 0.0f },  // linear
  { PORT_BLOCKS, 0.0f, 65535.0f, 0.0f },    // run() calls, back to 0 after the maximum
};
inline constexpr int PARAMETER_COUNT = static_cast<int>(sizeof PARAMETERS / sizeof PARAMETERS[0]);

// The row of a control port (PORT_THRESHOLD .. PORT_BLOCKS).
constexpr const Parameter& parameter(uint32_t port) noexcept
{
  return PARAMETERS[port - PORT_THRESHOLD];
}

// The deepest gain reduction in dB: the Amount's top, which the effect never exceeds, and so the
// bottom of every gain-reduction scale the effect and the UI draw.
inline constexpr double GR_MAX = parameter(PORT_AMOUNT).max;

static_assert([] {
  for (uint32_t p = PORT_THRESHOLD; p < PORT_COUNT; ++p) {
    if (parameter(p).port != p) {
      return false;
    }
  }
  return PORT_THRESHOLD + PARAMETER_COUNT == PORT_COUNT;
}());

} // namespace kelvorande
