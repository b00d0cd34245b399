// SPDX-License-Identifier: ISC
// The control panel and meter bars: the frame's second phase.
#pragma once

#include "host/ui_state.hpp"
#include "render/frame.hpp"

namespace kelvorande {

void draw_control_panel(FramePainter& p, const UiState& ui) noexcept;

} // namespace kelvorande
