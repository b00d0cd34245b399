// SPDX-License-Identifier: ISC
// The gain smoother: a one-pole follower with separate attack (falling) and release (rising) times.
#pragma once

namespace kelvorande::ducker {

class GainSmoother {
public:
  void set_sample_rate(double rate) noexcept;
  // Recomputes the coefficients only when a time changes, so calling it every block is cheap.
  void set_times(float attack_ms, float release_ms) noexcept;
  void reset() noexcept { gain_ = 1.0; }

  // One sample towards `target`; returns the applied gain.
  float process(float target) noexcept;
  float gain() const noexcept { return static_cast<float>(gain_); }

  // The per-sample coefficient of a one-pole smoother with time constant `ms` at `rate`.
  static double coefficient(double ms, double rate) noexcept;

private:
  // Double precision: at 2 s and 96 kHz a step is 5e-6 of the distance, which a float would
  // round away long before the gain arrives.
  double gain_         = 1.0;
  double rate_         = 48000.0;
  float  attack_ms_    = 0.0f;
  float  release_ms_   = 0.0f;
  double attack_coef_  = 1.0;
  double release_coef_ = 1.0;
};

} // namespace kelvorande::ducker
