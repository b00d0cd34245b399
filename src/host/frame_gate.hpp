// SPDX-License-Identifier: ISC
// Whether a pump cycle draws its frame: not while the window cannot be seen.
#pragma once

namespace kelvorande {

struct UiInstance;

// Draws and presents one whole frame now, and counts it (`frames_presented`).
void present_frame(UiInstance& ui) noexcept;

// The pump cycle's frame: presented unless the window is hidden.
void present_frame_if_needed(UiInstance& ui) noexcept;

} // namespace kelvorande
