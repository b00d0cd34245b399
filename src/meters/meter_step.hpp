// SPDX-License-Identifier: ISC
// Meter step: once per pump cycle takes one snapshot and appends one history sample. The values
// come from the first of these that has them: the UI's own effect instance, when the host gave
// access to it; else the meter port events, while the effect runs; else the snapshot file.
#pragma once

#include "meter_snapshot.hpp"

#include <cstdint>

namespace kelvorande {

struct UiState;

// An own instance that has processed no block for this long has stopped (a host's Activate
// switch, a bypass that stops calling run()): the meters show silence until blocks come again.
inline constexpr int64_t INSTANCE_STOPPED_NS = 250'000'000;

// Meter port events are the meters while the block counter moved this recently, or, from a host
// that does not forward the counter, while one came this recently: a host that forwards the
// effect's output ports then shows each UI its own instance, also out of process.
inline constexpr int64_t PORT_EVENTS_FRESH_NS = 250'000'000;

// What a stopped instance shows: levels 0, no reduction.
inline constexpr MeterSnapshot SILENCE{ 0.0f, 0.0f, 1.0f, 0.0f };

// Inside a pump cycle, `lock` held; `now_ns` on the monotonic clock. With neither the own
// instance nor recent port events, a failed read of the file changes nothing.
void meter_step(UiState& ui, int64_t now_ns, const char* path = METER_FILE_PATH) noexcept;

} // namespace kelvorande
