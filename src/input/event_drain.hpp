// SPDX-License-Identifier: ISC
// Event drain: handles every queued X event of the instance's connection, never waiting.
#pragma once

#include "host/instance.hpp"

namespace kelvorande {

// Inside a pump cycle, `lock` held.
void drain_events(UiInstance& ui) noexcept;

} // namespace kelvorande
