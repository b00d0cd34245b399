// SPDX-License-Identifier: ISC
// Control ports 6 to 13, 15 and 16 in the UI: their fields, port event reception and the port
// write.
#pragma once

#include "host/ui_state.hpp"
#include "parameters.hpp"

#include <cstdint>
#include <lv2/ui/ui.h>

namespace kelvorande {

struct UiInstance;

// Every port field to its parameter's default, as the parameter table (PARAMETERS) gives it, and
// the meters that the bars show to the meter ports' defaults.
void set_parameter_defaults(UiState& ui) noexcept;

// The instance field behind a port, or null outside 6..13 and 15. The meter ports' fields are
// `port_meters`, which the meter step takes for the bars and the history when it has no own
// instance to read.
float* port_field(UiState& ui, uint32_t port) noexcept;

// The parameter field of knob i (0..3).
float* knob_field(UiState& ui, int knob) noexcept;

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

// Host thread, `lock` held: delivers the queued writes and gesture calls in order.
void deliver_pending_writes(UiInstance& ui) noexcept;

} // namespace kelvorande
