// SPDX-License-Identifier: ISC
// The control panel and meter bars: the frame's second phase.
#pragma once

#include "host/instance.hpp"
#include "render/frame.hpp"

namespace kelvorande {

void draw_control_panel(FramePainter& p, const UiInstance& ui) noexcept;

} // namespace kelvorande
