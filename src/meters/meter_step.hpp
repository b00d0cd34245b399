// Meter step: reads the snapshot file once per pump cycle and appends one history sample.
#pragma once

#include "host/instance.hpp"
#include "meters/meter_snapshot.hpp"

namespace kelvorande {

// Inside a pump cycle, `lock` held. A failed read changes nothing.
void meter_step(UiInstance& ui, const char* path = METER_FILE_PATH) noexcept;

} // namespace kelvorande
