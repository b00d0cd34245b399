// SPDX-License-Identifier: ISC
// The ducker's processing: key detector, gain smoother, KeyPass mix, bypass and block meters, free
// of any host or file so it can be run directly on synthetic signals.
#pragma once

#include "ducker_settings.hpp"
#include "gain_smoother.hpp"
#include "key_detector.hpp"

#include <cstdint>

namespace kelvorande::ducker {

struct StereoIn {
  const float* left;
  const float* right;
};

struct StereoOut {
  float* left;
  float* right;
};

// What one block leaves on the meters: peaks of the block and the gain at its end.
struct BlockMeters {
  float key_peak;
  float out_peak;
  float gain;
  float source_peak;
};

// Real-time safe: no allocation, no locks, no system calls, whatever the input.
class DuckerDsp {
public:
  // KeyPass fades in and out over this time instead of switching the key in with a click.
  static constexpr double KEYPASS_FADE_SECONDS = 0.01;
  // Bypassing glides the gain to unity and fades a KeyPass key out over this time, and coming
  // back glides as well. The detector and the smoother run on meanwhile, so coming back meets the
  // gain the key calls for by then.
  static constexpr double BYPASS_GLIDE_SECONDS = KEYPASS_FADE_SECONDS; // the same fade

  explicit DuckerDsp(double rate) noexcept;

  // Back to rest: detector silent, unity gain, the KeyPass mix at its setting.
  void reset() noexcept;
  // Takes sanitised settings (see settings_from_ports); cheap when nothing changed.
  void set_settings(const DuckerSettings& settings) noexcept;
  // The host's bypass: false passes the source through unchanged once the glide is over.
  void set_enabled(bool enabled) noexcept { enabled_ = enabled; }

  // Outputs may be the same buffers as inputs (in-place processing).
  BlockMeters process(StereoIn source, StereoIn key, StereoOut out, uint32_t frames) noexcept;

  // The gain applied to the source: the smoother's, or unity while bypassed.
  float gain() const noexcept { return applied_gain(smoother_.gain()); }
  float key_level() const noexcept { return detector_.level(); }

private:
  void apply(const DuckerSettings& settings) noexcept;
  // Exactly `g` when enabled, exactly 1 when bypassed.
  float applied_gain(float g) const noexcept { return wet_ * g + (1.0f - wet_); }

  KeyDetector    detector_;
  GainSmoother   smoother_;
  DuckerSettings settings_;
  float          threshold_ = 0.0f; // linear
  float          ducked_    = 1.0f; // the target gain while the key is above the threshold
  float          mix_       = 0.0f; // how much key is added to the output, 0..1
  float          fade_step_ = 1.0f; // per sample, of the KeyPass fade and the bypass glide
  float          wet_       = 1.0f; // how much of the ducker is applied: 0 bypassed, 1 enabled
  bool           enabled_   = true;
};

} // namespace kelvorande::ducker
