// SPDX-License-Identifier: ISC
// The effect's LV2 descriptor and the library's single exported symbol.
#include "ducker_dsp.hpp"
#include "instance_meters.hpp"
#include "meter_writer.hpp"
#include "parameters.hpp"
#include "peak_hold.hpp"
#include "port_map.hpp"
#include "published_meters.hpp"
#include "strip_display.hpp"

#include <cstring>
#include <lv2/core/lv2.h>
#include <new>

namespace kelvorande::ducker {
namespace {

struct Ducker {
  Ducker(double rate, const LV2_Feature* const* features) noexcept
    : dsp(rate)
    , hold(rate)
    , strip(rate, features)
  {
  }

  DuckerDsp       dsp;
  PeakHold        hold; // what the meter ports and the file show
  SharedMeterFile meters;
  PublishedMeters own_meters; // for a UI in the same process, through INSTANCE_METERS_URI
  StripDisplay    strip;      // the picture in a host's mixer strip
  float*          ports[PORT_COUNT] = {};
  float           blocks            = 0.0f; // what PORT_BLOCKS shows: run() calls, wrapping
};

// Host, instantiation threading class: the only place that allocates or touches the file system.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) noexcept
{
  if (!(rate >= 1.0 && rate <= 1e7)) {
    return nullptr;
  }
  auto* self = new (std::nothrow) Ducker(rate, features);
  if (self != nullptr) {
    self->meters.open(); // without the file the effect still runs, only the UI sees no meters
  }
  return self;
}

// Host, audio threading class: stores the pointer only.
void connect_port(LV2_Handle handle, uint32_t port, void* data) noexcept
{
  if (port < PORT_COUNT) {
    static_cast<Ducker*>(handle)->ports[port] = static_cast<float*>(data);
  }
}

// Host, instantiation threading class: every activation starts from rest.
void activate(LV2_Handle handle) noexcept
{
  auto& self = *static_cast<Ducker*>(handle);
  self.dsp.reset();
  self.hold.reset();
}

void store(float* port, float value) noexcept
{
  if (port != nullptr) {
    *port = value;
  }
}

// Host, audio threading class: no allocation, no lock, no system call.
void run(LV2_Handle handle, uint32_t frames) noexcept
{
  auto&         self = *static_cast<Ducker*>(handle);
  float* const* p    = self.ports;
  self.dsp.set_settings(settings_from_ports(p[PORT_THRESHOLD], p[PORT_AMOUNT], p[PORT_ATTACK],
                                            p[PORT_RELEASE], p[PORT_KEYPASS]));
  self.dsp.set_enabled(enabled_from_port(p[PORT_ENABLED]));
  if (p[PORT_SOURCE_L] == nullptr || p[PORT_SOURCE_R] == nullptr || p[PORT_KEY_L] == nullptr ||
      p[PORT_KEY_R] == nullptr || p[PORT_OUT_L] == nullptr || p[PORT_OUT_R] == nullptr) {
    return; // a host must connect every audio port; one that did not gets nothing
  }
  const BlockMeters m =
    self.dsp.process({ p[PORT_SOURCE_L], p[PORT_SOURCE_R] }, { p[PORT_KEY_L], p[PORT_KEY_R] },
                     { p[PORT_OUT_L], p[PORT_OUT_R] }, frames);
  const MeterSnapshot block{ m.key_peak, m.out_peak, m.gain, m.source_peak };

  // The own UI gets every block, gathered until its next read.
  self.own_meters.publish(block);

  // Hosts and the file are read at their own pace: they get the held peaks.
  const MeterSnapshot held = self.hold.add(block, frames);
  store(p[PORT_KEY_LEVEL], held.key_level);
  store(p[PORT_OUT_LEVEL], held.out_level);
  store(p[PORT_GAIN], held.gain);
  store(p[PORT_SOURCE_LEVEL], held.source_level); // optional, like the bypass
  self.meters.publish(held);
  // A host that keeps sending a UI the last meter values while the effect is off sends this
  // one unchanged too: the UI shows the meters as live only while it moves.
  self.blocks = self.blocks < parameter(PORT_BLOCKS).max ? self.blocks + 1.0f : 0.0f;
  store(p[PORT_BLOCKS], self.blocks); // optional, like the bypass

  // The mixer strip's picture gathers the blocks into steps of its own.
  self.strip.record(block.gain, block.key_level, frames);
}

void deactivate(LV2_Handle) noexcept {}

// Host, instantiation threading class. The file stays for the UI and other instances.
void cleanup(LV2_Handle handle) noexcept
{
  delete static_cast<Ducker*>(handle);
}

// The instance's one UI, on its own thread or the host's, concurrently with run().
int read_own_meters(void* handle, MeterSnapshot* out) noexcept
{
  if (handle == nullptr || out == nullptr) {
    return 0;
  }
  return static_cast<Ducker*>(handle)->own_meters.read(out) ? 1 : 0;
}

const InstanceMetersInterface instance_meters = { read_own_meters };

// Host, its GUI thread, concurrently with run(); one call at a time.
StripDisplaySurface* render_strip(LV2_Handle handle, uint32_t width, uint32_t max_height) noexcept
{
  if (handle == nullptr) {
    return nullptr;
  }
  return static_cast<Ducker*>(handle)->strip.render(width, max_height);
}

const StripDisplayInterface strip_display = { render_strip };

const void* extension_data(const char* uri) noexcept
{
  if (uri != nullptr && std::strcmp(uri, INSTANCE_METERS_URI) == 0) {
    return &instance_meters;
  }
  if (uri != nullptr && std::strcmp(uri, STRIP_DISPLAY_INTERFACE_URI) == 0) {
    return &strip_display;
  }
  return nullptr;
}

const LV2_Descriptor descriptor = { DUCKER_URI, instantiate, connect_port, activate,
                                    run,        deactivate,  cleanup,      extension_data };

} // namespace
} // namespace kelvorande::ducker

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
  return index == 0 ? &kelvorande::ducker::descriptor : nullptr;
}
