// SPDX-License-Identifier: ISC
// Whether anybody can see the window. A window manager that minimises the host's window unmaps
// the host's top level, which sends the UI no event of its own, so the UI asks the server now and
// then; while the window is not viewable the pump cycle draws nothing.
#pragma once

#include "window/window.hpp"

#include <cstdint>

namespace kelvorande {

// How often the server is asked: a round trip five times a second at most.
inline constexpr int64_t VISIBILITY_CHECK_NS = 200'000'000;

// Whether the map state is due to be asked again; `last_check` 0 means never asked.
bool visibility_check_due(int64_t now, int64_t last_check) noexcept;

// Inside a pump cycle, `lock` held. Asks the server when a check is due and updates `hidden`.
// True when the window has just become viewable again: the server threw its picture away while
// it was unmapped, so the next frame must be drawn whatever it shows.
bool update_visibility(UiWindow& w, int64_t now) noexcept;

} // namespace kelvorande
