// SPDX-License-Identifier: ISC
// The frame's opaque faces: rectangles of one solid colour that the frame fills whole. The same
// table gives their fills and the places where the canvas background can be left out beneath
// them, so the two cannot drift apart.
#pragma once

#include "render/canvas.hpp"

namespace kelvorande {

struct Face {
  double x, y, w, h;
  Rgb    colour;
};

inline constexpr Face PLOT_FACE{ PLOT_X, PLOT_Y, PLOT_W, PLOT_H, COL_PANEL };
inline constexpr Face PANEL_FACE{ PANEL_X, PANEL_Y, PANEL_W, PANEL_H, COL_PANEL };
// The meter bars' tracks.
inline constexpr Face KEY_TRACK{ PLOT_X, KEY_BAR_Y, PLOT_W, BAR_H, COL_WELL };
inline constexpr Face OUT_TRACK{ PLOT_X, OUT_BAR_Y, PLOT_W, BAR_H, COL_WELL };
inline constexpr Face GR_TRACK{ PLOT_X, GR_BAR_Y, PLOT_W, GR_BAR_H, COL_WELL };

// Every opaque face of the frame, left to right where they share rows.
inline constexpr Face OPAQUE_FACES[] = { PLOT_FACE, PANEL_FACE, KEY_TRACK, OUT_TRACK, GR_TRACK };

} // namespace kelvorande
