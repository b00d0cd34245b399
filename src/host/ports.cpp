// SPDX-License-Identifier: ISC
#include "host/ports.hpp"

#include "host/instance.hpp"
#include "pacing/cycle_pacing.hpp"
#include "render/canvas.hpp"

#include <cstring>

namespace kelvorande {

static bool is_meter_port(uint32_t port) noexcept
{
  return (port >= PORT_KEY_LEVEL && port <= PORT_GAIN) || port == PORT_SOURCE_LEVEL;
}

void ui_port_event(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t /*format*/,
                   const void* buffer) noexcept
{
  // Every format is accepted; only a whole 32-bit value for one of our ports is stored.
  if (size != 4 || buffer == nullptr || handle == nullptr) {
    return;
  }
  float value;
  std::memcpy(&value, buffer, sizeof value);
  if (port == PORT_BLOCKS) {
    block_counter_event(static_cast<UiInstance*>(handle)->port_blocks, value, monotonic_ns());
    return;
  }
  float* field = port_field(*static_cast<UiInstance*>(handle), port);
  if (field == nullptr) {
    return;
  }
  relaxed_store(*field, value);
  if (is_meter_port(port)) {
    relaxed_store(static_cast<UiInstance*>(handle)->port_meters_ns, monotonic_ns());
  }
}

static void send(const UiInstance& ui, const PortWrite& call) noexcept
{
  if (call.call == HostCall::write) {
    // A host without a write function simply never hears of changes.
    if (ui.write_function != nullptr) {
      ui.write_function(ui.controller, call.port, sizeof call.value, 0, &call.value);
    }
  } else if (ui.touch.touch != nullptr) { // nor one without the touch feature of gestures
    ui.touch.touch(ui.touch.handle, call.port, call.call == HostCall::touch_grab);
  }
}

// A host that never idles would never get queued calls; it keeps getting them directly.
static void send_or_queue(UiInstance& ui, const PortWrite& call) noexcept
{
  if (ui.cycle_on_host || !ui.idle_seen) {
    send(ui, call);
  } else {
    ui.pending.push(call.port, call.value, call.call);
  }
}

void port_write(UiInstance& ui, uint32_t port, float value) noexcept
{
  float* field = port_field(ui, port);
  if (field != nullptr) {
    relaxed_store(*field, value);
  }
  send_or_queue(ui, PortWrite{ port, value, HostCall::write });
}

void port_touch(UiInstance& ui, uint32_t port, bool grabbed) noexcept
{
  send_or_queue(ui,
                PortWrite{ port, 0.0f, grabbed ? HostCall::touch_grab : HostCall::touch_release });
}

PortSink port_sink(UiInstance& ui) noexcept
{
  return PortSink{
    &ui,
    [](void* context, uint32_t port, float value) noexcept {
      port_write(*static_cast<UiInstance*>(context), port, value);
    },
    [](void* context, uint32_t port, bool grabbed) noexcept {
      port_touch(*static_cast<UiInstance*>(context), port, grabbed);
    },
  };
}

void deliver_pending_writes(UiInstance& ui) noexcept
{
  for (int i = 0; i < ui.pending.count; ++i) {
    send(ui, ui.pending.items[i]);
  }
  ui.pending.clear();
}

} // namespace kelvorande
