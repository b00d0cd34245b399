// SPDX-License-Identifier: ISC
#include "fake_effect.hpp"

#include "module_loader.hpp"
#include "parameters.hpp"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>
#include <stdexcept>
#include <string>

namespace kelvorande::test {

EffectModule::EffectModule()
{
  descriptor =
    require_descriptor<LV2_Descriptor>(KELVORANDE_DUCKER_MODULE, "lv2_descriptor", &library);
}

EffectModule::~EffectModule()
{
  dlclose(library);
}

HostedEffect::HostedEffect(const EffectModule& module, double rate, uint32_t frames,
                           const LV2_Feature* const* features)
  : module_(module)
  , frames_(frames)
{
  const LV2_Descriptor* d = module_.descriptor;
  // Checked before any port is connected: throwing here skips the destructor, so no null handle
  // reaches deactivate or cleanup.
  handle_                 = d->instantiate(d, rate, "/nonexistent/", features);
  if (handle_ == nullptr) {
    throw std::runtime_error("the effect could not be instantiated");
  }
  // Audio ports are numbered first, up to PORT_OUT_R, and controls follow. The effect keeps these
  // addresses, so resizing a vector got from audio() would leave it with a dangling pointer.
  for (uint32_t p = 0; p < PORT_COUNT; ++p) {
    if (p <= PORT_OUT_R) {
      audio_[p].assign(frames_, 0.0f);
      d->connect_port(handle_, p, audio_[p].data());
    } else {
      d->connect_port(handle_, p, &control_[p]);
    }
  }
  // The ports already point into control_, so storing a default here is enough for the effect to
  // see it.
  for (const Parameter& row : PARAMETERS) {
    control_[row.port] = row.def;
  }
  d->activate(handle_);
}

HostedEffect::~HostedEffect()
{
  module_.descriptor->deactivate(handle_);
  module_.descriptor->cleanup(handle_);
}

void HostedEffect::fill(uint32_t port, float value)
{
  std::fill(audio_[port].begin(), audio_[port].end(), value);
}

void HostedEffect::set_inputs(float source, float key)
{
  // Kept for expected_meters(), which has no port to read the source level from; a later fill() of
  // the source does not update it.
  source_ = source;
  for (uint32_t p : { PORT_SOURCE_L, PORT_SOURCE_R }) {
    fill(p, source);
  }
  for (uint32_t p : { PORT_KEY_L, PORT_KEY_R }) {
    fill(p, key);
  }
}

void HostedEffect::connect(uint32_t port, void* data)
{
  module_.descriptor->connect_port(handle_, port, data);
}

void HostedEffect::run(uint32_t frames)
{
  // More than frames_ would overrun the instance's own buffers.
  module_.descriptor->run(handle_, frames);
}

MeterSnapshot HostedEffect::expected_meters() const
{
  // A source of -0.5 is expected as 0.5.
  return { control_[PORT_KEY_LEVEL], control_[PORT_OUT_LEVEL], control_[PORT_GAIN],
           std::fabs(source_) };
}

Features& HostedEffect::add_access(Features& features)
{
  // The list receives the address of this member and the live handle, so this instance must
  // outlive every UI that uses them.
  data_access_.data_access = module_.descriptor->extension_data;
  return features.add(LV2_INSTANCE_ACCESS_URI, handle_).add(LV2_DATA_ACCESS_URI, &data_access_);
}

} // namespace kelvorande::test
