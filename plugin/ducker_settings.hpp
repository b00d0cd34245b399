// SPDX-License-Identifier: ISC
// The effect's five settings and its bypass: how a raw port value becomes one (the ranges and
// defaults come from the parameter table the UI reads too).
#pragma once

#include "parameters.hpp"

namespace kelvorande::ducker {

inline constexpr Parameter THRESHOLD_DB = parameter(PORT_THRESHOLD);
inline constexpr Parameter AMOUNT_DB    = parameter(PORT_AMOUNT);
inline constexpr Parameter ATTACK_MS    = parameter(PORT_ATTACK);
inline constexpr Parameter RELEASE_MS   = parameter(PORT_RELEASE);
inline constexpr Parameter KEYPASS      = parameter(PORT_KEYPASS);
// The host's bypass switch: not one of the settings, since a preset never bypasses.
inline constexpr Parameter ENABLED = parameter(PORT_ENABLED);

struct DuckerSettings {
  float threshold_db = THRESHOLD_DB.def;
  float amount_db    = AMOUNT_DB.def;
  float attack_ms    = ATTACK_MS.def;
  float release_ms   = RELEASE_MS.def;
  bool  keypass      = false;

  friend bool operator==(const DuckerSettings&, const DuckerSettings&) = default;
};

// A host may send anything: out-of-range values are clamped, NaN means the default.
float sanitize(float value, Parameter range) noexcept;

// Raw port values (null: the port is not connected) to settings the processing can trust.
// KeyPass is on above 0.5.
DuckerSettings settings_from_ports(const float* threshold_db, const float* amount_db,
                                   const float* attack_ms, const float* release_ms,
                                   const float* keypass) noexcept;

// The bypass port's value: on above 0.5; NaN or not connected means on.
bool enabled_from_port(const float* enabled) noexcept;

} // namespace kelvorande::ducker
