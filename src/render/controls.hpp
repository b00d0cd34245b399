// SPDX-License-Identifier: ISC
// The control panel and meter bars: the frame's second phase.
#pragma once

#include "render/frame.hpp"
#include "state/ui_state.hpp"

namespace kelvorande {

void draw_control_panel(FramePainter& p, const UiState& ui) noexcept;

} // namespace kelvorande
