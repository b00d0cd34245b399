// The graph panel: the frame's first phase.
#pragma once

#include "host/instance.hpp"

namespace kelvorande {

// The whole panel, in order: the four parts below.
void draw_graph_panel(UiInstance& ui) noexcept;

// Its parts, in drawing order (separate for measuring them one by one).
void draw_graph_background(UiInstance& ui) noexcept; // canvas, plot area, grid
void draw_graph_scales(UiInstance& ui) noexcept;     // dB labels, axis title, time label
void draw_graph_history(UiInstance& ui) noexcept;    // GR area and the three traces
void draw_graph_lines(UiInstance& ui) noexcept;      // threshold and amount lines, labels, legend

} // namespace kelvorande
