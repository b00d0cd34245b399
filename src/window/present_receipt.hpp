// SPDX-License-Identifier: ISC
// The server's receipt for a presented frame, asked for without waiting.
#pragma once

#include "render/frame_target.hpp"
#include "window/window.hpp"

namespace kelvorande {

// After a frame has gone to the window from the shared image: a message from us to our own
// window, which the server hands back only once it has done the copy queued before it. The next
// cycle's drain reads it (and drops it), and Xlib then knows the copy is done: the next frame's
// flush of the shared image goes ahead at once instead of asking the server and waiting for its
// answer, a round trip and a sleep of the drawing thread every frame. Nothing for a plain image.
void request_present_receipt(const UiWindow& w, const FrameTarget& target) noexcept;

} // namespace kelvorande
