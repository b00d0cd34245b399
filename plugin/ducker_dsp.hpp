// The ducker's processing: key detector, gain smoother, KeyPass mix and block meters, free of any
// host or file so it can be run directly on synthetic signals.
#pragma once

#include "plugin/ducker_settings.hpp"
#include "plugin/gain_smoother.hpp"
#include "plugin/key_detector.hpp"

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

  explicit DuckerDsp(double rate) noexcept;

  // Back to rest: detector silent, unity gain, the KeyPass mix at its setting.
  void reset() noexcept;
  // Takes sanitised settings (see settings_from_ports); cheap when nothing changed.
  void set_settings(const DuckerSettings& settings) noexcept;

  // Outputs may be the same buffers as inputs (in-place processing).
  BlockMeters process(StereoIn source, StereoIn key, StereoOut out, uint32_t frames) noexcept;

  float gain() const noexcept { return smoother_.gain(); }
  float key_level() const noexcept { return detector_.level(); }

private:
  void apply(const DuckerSettings& settings) noexcept;

  KeyDetector    detector_;
  GainSmoother   smoother_;
  DuckerSettings settings_;
  float          threshold_ = 0.0f; // linear
  float          ducked_    = 1.0f; // the target gain while the key is above the threshold
  float          mix_       = 0.0f; // how much key is added to the output, 0..1
  float          mix_step_  = 1.0f;
};

} // namespace kelvorande::ducker
