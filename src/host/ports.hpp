// SPDX-License-Identifier: ISC
// Control ports 6 to 13, 15 and 16 in the UI: port event reception, the port write and the
// sink through which the pointer interaction writes.
#pragma once

#include "input/port_sink.hpp"
#include "parameters.hpp"
#include "state/port_fields.hpp"

#include <cstdint>
#include <lv2/ui/ui.h>

namespace kelvorande {

struct UiInstance;

// Host thread; never concurrent with another call for this instance.
// Stores the value bit for bit without `lock` (relaxed); the next pump cycle draws it. A meter
// port's event also notes when it came, and the block counter's whether it moved.
void ui_port_event(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
                   const void* buffer) noexcept;

// Inside a pump cycle, `lock` held. Stores the new value, then hands it to the host: at once when
// the cycle runs on the host's thread (or the host never idles), else queued for the next idle.
void port_write(UiInstance& ui, uint32_t port, float value) noexcept;

// Inside a pump cycle, `lock` held: tells the host that a gesture on `port` begins or ends, on the
// thread and in the order that a port write made now would take.
void port_touch(UiInstance& ui, uint32_t port, bool grabbed) noexcept;

// The instance's port_write and port_touch, for the pointer interaction (input/port_sink.hpp).
PortSink port_sink(UiInstance& ui) noexcept;

// Host thread, `lock` held: delivers the queued writes and gesture calls in order.
void deliver_pending_writes(UiInstance& ui) noexcept;

} // namespace kelvorande
