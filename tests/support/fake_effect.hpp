// SPDX-License-Identifier: ISC
// The effect behind a fake host's UI: the built ducker module loaded as a host loads it, and
// instances with steady signals on their inputs, run block by block on the caller's thread.
#pragma once

#include "fake_host.hpp"
#include "meter_snapshot.hpp"
#include "port_map.hpp"

#include <array>
#include <lv2/core/lv2.h>
#include <lv2/data-access/data-access.h>
#include <vector>

namespace kelvorande::test {

// dlopen + lv2_descriptor; throws if the module cannot be had.
struct EffectModule {
  void*                 library    = nullptr;
  const LV2_Descriptor* descriptor = nullptr;

  EffectModule();
  ~EffectModule();
  EffectModule(const EffectModule&)            = delete;
  EffectModule& operator=(const EffectModule&) = delete;
};

// One activated instance (at 48 kHz unless told) with a buffer of `frames` behind every audio port
// and the effect's defaults on the controls, given the host's `features`; released at the end of
// the scope.
class HostedEffect {
public:
  static constexpr uint32_t FRAMES = 256;

  explicit HostedEffect(const EffectModule& module, double rate = 48000.0, uint32_t frames = FRAMES,
                        const LV2_Feature* const* features = nullptr);
  ~HostedEffect();
  HostedEffect(const HostedEffect&)            = delete;
  HostedEffect& operator=(const HostedEffect&) = delete;

  LV2_Handle handle() const { return handle_; }
  uint32_t   frames() const { return frames_; }

  // The buffer behind audio port `port` (PORT_SOURCE_L .. PORT_OUT_R).
  std::vector<float>&       audio(uint32_t port) { return audio_[port]; }
  const std::vector<float>& audio(uint32_t port) const { return audio_[port]; }
  void                      fill(uint32_t port, float value);
  // Constant signals on both channels of the source and of the key from the next block on.
  void set_inputs(float source, float key);

  void set_control(uint32_t port, float value) { control_[port] = value; }
  // The value on a control port; on PORT_KEY_LEVEL .. PORT_GAIN the effect's meters.
  float control(uint32_t port) const { return control_[port]; }
  // Every control port's value at once, indexed by port.
  std::array<float, PORT_COUNT>& controls() { return control_; }

  // Puts `data` behind `port` instead of this instance's own buffer (null: disconnected).
  void connect(uint32_t port, void* data);
  void run() { run(frames_); }
  void run(uint32_t frames);
  // What it published for its meters after the last block, from its ports and the levels
  // set_inputs() put on its inputs.
  MeterSnapshot expected_meters() const;

  // instance-access and data-access for a UI of this instance, as an in-process host adds them.
  Features& add_access(Features& features);

private:
  const EffectModule&                            module_;
  uint32_t                                       frames_;
  LV2_Handle                                     handle_ = nullptr;
  std::array<std::vector<float>, PORT_OUT_R + 1> audio_;
  std::array<float, PORT_COUNT>                  control_{};
  float                                          source_ = 0;
  LV2_Extension_Data_Feature                     data_access_{};
};

} // namespace kelvorande::test
