// SPDX-License-Identifier: ISC
// One frame: composed off screen in full, then copied to the window in one paint.
#pragma once

#include "render/frame_target.hpp"
#include "state/ui_state.hpp"

namespace kelvorande {

// Renders the whole frame of `ui` into the target's img_cr (needs only img_surface and img_cr,
// so tests can draw without X).
void render_frame(FrameTarget& target, const UiState& ui) noexcept;

// Copies the finished image onto the window, pixel for pixel.
void copy_to_window(FrameTarget& target) noexcept;

// render_frame, then copy_to_window.
void draw(FrameTarget& target, const UiState& ui) noexcept;

} // namespace kelvorande
