// SPDX-License-Identifier: ISC
// Meter step: once per pump cycle takes one snapshot, from the UI's own effect instance when the
// host gave access to it, else from the snapshot file, and appends one history sample.
#pragma once

#include "meter_snapshot.hpp"

namespace kelvorande {

struct UiState;

// Inside a pump cycle, `lock` held. A failed read changes nothing.
void meter_step(UiState& ui, const char* path = METER_FILE_PATH) noexcept;

} // namespace kelvorande
