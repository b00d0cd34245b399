// SPDX-License-Identifier: ISC
#include "ducker_dsp.hpp"

#include <cmath>

namespace kelvorande::ducker {

namespace {

float db_to_linear(float db) noexcept
{
  // Amplitude, not power: -24 dB gives about 0.063.
  return std::pow(10.0f, db / 20.0f);
}

// The larger of a peak and a new sample's magnitude; NaN never wins.
float peak_of(float peak, float x) noexcept
{
  const float m = std::fabs(x);
  return m > peak ? m : peak;
}

// Moves at most one step and never overshoots: from 0.95 towards 1 with step 0.1 it returns 1. A
// value already at its target stays there.
float approach(float value, float target, float step) noexcept
{
  if (value < target) {
    return value + step < target ? value + step : target;
  }
  return value - step > target ? value - step : target;
}

} // namespace

DuckerDsp::DuckerDsp(double rate) noexcept
{
  detector_.set_sample_rate(rate);
  smoother_.set_sample_rate(rate);
  const double fade = KEYPASS_FADE_SECONDS * rate;
  // Change per sample for a full 0 to 1 fade in KEYPASS_FADE_SECONDS. A fade of one sample or less
  // becomes a single jump, which also avoids dividing by zero.
  fade_step_        = fade > 1.0 ? static_cast<float>(1.0 / fade) : 1.0f;
  // Called directly because set_settings() skips settings equal to those held, which would leave
  // the derived values uncomputed. reset() follows since it reads settings_.
  apply(DuckerSettings{});
  reset();
}

void DuckerDsp::reset() noexcept
{
  detector_.reset();
  smoother_.reset();
  // Both fades jump to their end points, so processing after a reset doesn't begin with a fade.
  mix_ = settings_.keypass ? 1.0f : 0.0f;
  wet_ = enabled_ ? 1.0f : 0.0f;
}

void DuckerDsp::set_settings(const DuckerSettings& settings) noexcept
{
  if (settings != settings_) {
    apply(settings);
  }
}

void DuckerDsp::apply(const DuckerSettings& settings) noexcept
{
  // A new threshold or amount only moves the target: the smoother glides to it without a click.
  threshold_ = db_to_linear(settings.threshold_db);
  // The amount is a positive reduction, hence the sign: 15 dB gives a gain of about 0.178.
  ducked_    = db_to_linear(-settings.amount_db);
  smoother_.set_times(settings.attack_ms, settings.release_ms);
  settings_ = settings;
}

BlockMeters DuckerDsp::process(StereoIn source, StereoIn key, StereoOut out,
                               uint32_t frames) noexcept
{
  // Peaks start afresh with each call; with zero frames they stay 0 and the gain is the current
  // one.
  BlockMeters m{ 0.0f, 0.0f, gain(), 0.0f };
  const float mix_target = settings_.keypass ? 1.0f : 0.0f;
  const float wet_target = enabled_ ? 1.0f : 0.0f;
  for (uint32_t i = 0; i < frames; ++i) {
    // Read everything first: the outputs may share the inputs' buffers.
    const float source_l = source.left[i];
    const float source_r = source.right[i];
    const float key_l    = key.left[i];
    const float key_r    = key.right[i];

    // The louder key channel drives one gain for both sides, so ducking doesn't shift the stereo
    // balance.
    const float key_mag = peak_of(peak_of(0.0f, key_l), key_r);
    const float level   = detector_.process(key_mag);
    mix_                = approach(mix_, mix_target, fade_step_);
    wet_                = approach(wet_, wet_target, fade_step_);
    const float g       = applied_gain(smoother_.process(level > threshold_ ? ducked_ : 1.0f));
    // The key is heard only as far as both fades are open: 0.5 and 0.5 let through 0.25.
    const float mix     = wet_ * mix_;

    const float out_l = source_l * g + key_l * mix;
    const float out_r = source_r * g + key_r * mix;
    out.left[i]       = out_l;
    out.right[i]      = out_r;

    // Measured before the mix, so the key's level shows even when it isn't passed to the output.
    m.key_peak    = peak_of(m.key_peak, key_mag);
    m.source_peak = peak_of(peak_of(m.source_peak, source_l), source_r);
    m.out_peak    = peak_of(peak_of(m.out_peak, out_l), out_r);
  }
  m.gain = gain();
  return m;
}

} // namespace kelvorande::ducker
