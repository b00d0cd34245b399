// SPDX-License-Identifier: ISC
// The gain reduction that a gain factor stands for: what the history records and the GR bar shows.
#pragma once

namespace kelvorande {

// Gains at or below this (about -66 dB) show no reduction, never a huge one.
inline constexpr float GAIN_FLOOR = 0.0005f;

// The reduction in dB, positive when the gain is below 1. Gains at or below GAIN_FLOOR, zero,
// negative or NaN count as no reduction; a gain above 1 gives a negative reduction.
float gain_reduction_db(float gain) noexcept;

} // namespace kelvorande
