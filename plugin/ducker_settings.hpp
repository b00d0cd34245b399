// SPDX-License-Identifier: ISC
// The effect's five settings: their ranges and defaults, and how a raw port value becomes one.
#pragma once

namespace kelvorande::ducker {

struct ControlRange {
  float min;
  float max;
  float def;
};

// The same ranges and defaults as the UI's knobs and the Turtle description.
inline constexpr ControlRange THRESHOLD_DB{ -72.0f, 0.0f, -24.0f };
inline constexpr ControlRange AMOUNT_DB{ 0.0f, 48.0f, 15.0f };
inline constexpr ControlRange ATTACK_MS{ 0.5f, 200.0f, 10.0f };
inline constexpr ControlRange RELEASE_MS{ 10.0f, 2000.0f, 200.0f };
inline constexpr ControlRange KEYPASS{ 0.0f, 1.0f, 0.0f };
// The host's bypass switch: not one of the settings, since a preset never bypasses.
inline constexpr ControlRange ENABLED{ 0.0f, 1.0f, 1.0f };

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
