// SPDX-License-Identifier: ISC
// The effect's five settings: their ranges and defaults, and how a raw port value becomes one.
#pragma once

#include "host/parameters.hpp"

namespace kelvorande::ducker {

using ControlRange = Parameter;

// The ranges and defaults that the UI's knobs use too.
inline constexpr ControlRange THRESHOLD_DB = parameter(PORT_THRESHOLD);
inline constexpr ControlRange AMOUNT_DB    = parameter(PORT_AMOUNT);
inline constexpr ControlRange ATTACK_MS    = parameter(PORT_ATTACK);
inline constexpr ControlRange RELEASE_MS   = parameter(PORT_RELEASE);
inline constexpr ControlRange KEYPASS      = parameter(PORT_KEYPASS);
// The host's bypass switch: not one of the settings, since a preset never bypasses.
inline constexpr ControlRange ENABLED = parameter(PORT_ENABLED);

struct DuckerSettings {
  float threshold_db = THRESHOLD_DB.def;
  float amount_db    = AMOUNT_DB.def;
  float attack_ms    = ATTACK_MS.def;
  float release_ms   = RELEASE_MS.def;
  bool  keypass      = false;

  friend bool operator==(const DuckerSettings&, const DuckerSettings&) = default;
};

// A host may send anything: out-of-range values are clamped, NaN means the default.
float sanitize(float value, ControlRange range) noexcept;

// Raw port values (null: the port is not connected) to settings the processing can trust.
// KeyPass is on above 0.5.
DuckerSettings settings_from_ports(const float* threshold_db, const float* amount_db,
                                   const float* attack_ms, const float* release_ms,
                                   const float* keypass) noexcept;

// The bypass port's value: on above 0.5; NaN or not connected means on.
bool enabled_from_port(const float* enabled) noexcept;

} // namespace kelvorande::ducker
