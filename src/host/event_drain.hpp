// SPDX-License-Identifier: ISC
// Event drain: answers every queued event of the instance's window, never waiting; it goes on
// after a close request until the queue is empty.
#pragma once

#include "host/instance.hpp"

namespace kelvorande {

// Inside a pump cycle, `lock` held.
void drain_events(UiInstance& ui) noexcept;

} // namespace kelvorande
