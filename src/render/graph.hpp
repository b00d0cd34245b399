// SPDX-License-Identifier: ISC
// The graph panel: the frame's first phase.
#pragma once

#include "render/frame.hpp"
#include "state/ui_state.hpp"

namespace kelvorande {

// The whole panel, in order: the four parts below.
void draw_graph_panel(FramePainter& p, const UiState& ui) noexcept;

// Its parts, in drawing order (separate for measuring them one by one).
void draw_graph_background(FramePainter& p) noexcept;                 // canvas, plot, grid
void draw_graph_scales(FramePainter& p) noexcept;                     // dB labels, titles
void draw_graph_history(FramePainter& p, const UiState& ui) noexcept; // GR area, traces
void draw_graph_lines(FramePainter& p, const UiState& ui) noexcept;   // parameter lines, legend

} // namespace kelvorande
