// The control panel and meter bars: the frame's second phase.
#pragma once

#include "host/instance.hpp"

namespace kelvorande {

void draw_control_panel(UiInstance& ui) noexcept;

} // namespace kelvorande
