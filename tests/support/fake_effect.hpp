// SPDX-License-Identifier: ISC
// The effect behind a fake host's UI: the built ducker module loaded as a host loads it, and
// instances with steady signals on their inputs, run block by block on the caller's thread.
#pragma once

#include "fake_host.hpp"
#include "meters/meter_snapshot.hpp"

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

// One activated instance at 48 kHz with a buffer behind every port and the effect's defaults on
// the controls; released at the end of the scope.
class HostedEffect {
public:
  static constexpr uint32_t FRAMES = 256;
  static constexpr uint32_t PORTS  = 32; // room for every port the effect has

  explicit HostedEffect(const EffectModule& module);
  ~HostedEffect();
  HostedEffect(const HostedEffect&)            = delete;
  HostedEffect& operator=(const HostedEffect&) = delete;

  LV2_Handle handle() const { return handle_; }

  // Constant signals on both channels of the source and of the key from the next block on.
  void set_inputs(float source, float key);
  void set_control(uint32_t port, float value) { control_[port] = value; }
  // The value the effect left on a control port (11 to 13: its meters).
  float control(uint32_t port) const { return control_[port]; }
  void  run();
  // What it published for its meters after the last block, from its ports and input levels.
  MeterSnapshot expected_meters() const;

  // instance-access and data-access for a UI of this instance, as an in-process host adds them.
  Features& add_access(Features& features);

private:
  const EffectModule&               module_;
  LV2_Handle                        handle_ = nullptr;
  std::array<std::vector<float>, 6> audio_;
  std::array<float, PORTS>          control_{};
  float                             source_ = 0;
  LV2_Extension_Data_Feature        data_access_{};
};

} // namespace kelvorande::test
