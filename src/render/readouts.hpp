// SPDX-License-Identifier: ISC
// The control panel's readouts: each knob's value under its caption, and the gain reduction now
// and the deepest over the graph's span in the panel's free lower part. Text only, over the
// panel's face, where nothing else is drawn. They show nothing that the frame key leaves out: the
// knobs' values, the drag and the gain are in it, and a still history, the only one with a key, is
// one sample repeated, so its deepest reduction is that sample's.
#pragma once

#include "render/canvas.hpp"
#include "render/frame.hpp"
#include "state/ui_state.hpp"

#include <cstdint>

namespace kelvorande {

// Where the readouts stand: each knob's value centred under its caption, one line lower; the GR
// readout centred in the panel below the KeyPass caption, its value the largest text of the panel.
inline constexpr double KNOB_VALUE_SIZE = 10.0;
inline constexpr double KNOB_VALUE_DY   = KNOB_RADIUS + 27.0; // baseline 14 below the caption's
inline constexpr double GR_READOUT_X    = PANEL_X + PANEL_W / 2.0;
inline constexpr double GR_CAPTION_Y    = 276.0;
inline constexpr double GR_CAPTION_SIZE = 10.0;
inline constexpr double GR_VALUE_Y      = 304.0;
inline constexpr double GR_VALUE_SIZE   = 20.0;
inline constexpr double GR_DEEPEST_Y    = 324.0;
inline constexpr double GR_DEEPEST_SIZE = 10.0;

// Whether knob i's value is drawn in the highlight colour: while the knob or its line in the graph
// (the threshold's, the amount's) is being dragged.
bool knob_value_highlighted(int knob, int32_t drag_mode) noexcept;

// The four values, each as the knob shows it in this frame.
void draw_knob_values(FramePainter& p, const float (&values)[KNOB_COUNT],
                      int32_t       drag_mode) noexcept;

// The gain reduction of `gain`, the GR bar's value in this frame, and the deepest over the history
// (or the one now, if deeper: it belongs to the span too).
void draw_gr_readout(FramePainter& p, float gain, const UiState& ui) noexcept;

} // namespace kelvorande
