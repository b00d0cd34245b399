// SPDX-License-Identifier: ISC
// Whether a pump cycle draws its frame: not while the window cannot be seen, and not when the
// frame would equal the one last presented.
#pragma once

namespace kelvorande {

struct UiInstance;

// Draws and presents one whole frame now, and counts it (`frames_presented`).
void present_frame(UiInstance& ui) noexcept;

// The pump cycle's frame: presented unless the window is hidden or it would show what the window
// shows already (frame_key.hpp).
void present_frame_if_needed(UiInstance& ui) noexcept;

} // namespace kelvorande
