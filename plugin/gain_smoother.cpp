// SPDX-License-Identifier: ISC
#include "gain_smoother.hpp"

#include <cmath>

namespace kelvorande::ducker {

namespace {

// Closer than this the gain takes the target: the smoother never creeps through denormals.
constexpr double ARRIVED = 1e-9;

} // namespace

double GainSmoother::coefficient(double ms, double rate) noexcept
{
  // 1 - e^(-1/(tau * rate)): after tau the gain has gone 63 % of the way, at any rate.
  return -std::expm1(-1000.0 / (ms * rate));
}

void GainSmoother::set_sample_rate(double rate) noexcept
{
  rate_       = rate;
  attack_ms_  = 0.0f; // forces the next set_times to recompute
  release_ms_ = 0.0f;
  reset();
}

void GainSmoother::set_times(float attack_ms, float release_ms) noexcept
{
  if (attack_ms != attack_ms_) {
    attack_ms_   = attack_ms;
    attack_coef_ = coefficient(attack_ms, rate_);
  }
  if (release_ms != release_ms_) {
    release_ms_   = release_ms;
    release_coef_ = coefficient(release_ms, rate_);
  }
}

float GainSmoother::process(float target) noexcept
{
  const double t = target;
  gain_ += (t - gain_) * (t < gain_ ? attack_coef_ : release_coef_);
  if (std::fabs(t - gain_) < ARRIVED) {
    gain_ = t;
  }
  return static_cast<float>(gain_);
}

} // namespace kelvorande::ducker
