// The graph panel: the frame's first phase.
#pragma once

#include "host/instance.hpp"

namespace kelvorande {

void draw_graph_panel(UiInstance& ui) noexcept;

} // namespace kelvorande
