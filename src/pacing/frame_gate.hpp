// SPDX-License-Identifier: ISC
// Whether a pump cycle draws its frame: not while the window cannot be seen, and not when the
// frame would equal the one last presented.
#pragma once

#include "pacing/frame_key.hpp"
#include "render/frame_target.hpp"
#include "state/ui_state.hpp"
#include "window/window.hpp"

#include <cstdint>

namespace kelvorande {

// The gate's record (under `lock`): whether the window's picture must be drawn anew whatever it
// shows, what the last presented frame showed (`shown_key_valid` 0: unknown, frame_key.hpp), and
// how many frames were presented.
struct FrameGate {
  int32_t  frame_stale;
  int32_t  shown_key_valid;
  FrameKey shown_key;
  int64_t  frames_presented;
};

// Draws one whole frame of `ui` into `target`, presents it in `window` and counts it, now.
void present_frame(FrameGate& gate, FrameTarget& target, const UiWindow& window,
                   const UiState& ui) noexcept;

// The pump cycle's frame: presented unless the window is hidden or it would show what the window
// shows already (frame_key.hpp).
void present_frame_if_needed(FrameGate& gate, FrameTarget& target, const UiWindow& window,
                             const UiState& ui) noexcept;

} // namespace kelvorande
