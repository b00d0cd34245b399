// The instance's X connection, its fixed-size window and the cairo objects on it.
#pragma once

#include "host/instance.hpp"

namespace kelvorande {

// Opens the display, checks the parent, creates the window (unmapped) with its hints, the window
// surface and the scaled off-screen image. False when no display opens, the error registry is
// full or the parent window does not exist; what was taken is left for release_window.
bool open_window(UiInstance& ui, int width, int height) noexcept;

// Destroys the four cairo objects, the colormap and the connection (which takes the window with
// it), each only if present.
void release_window(UiInstance& ui) noexcept;

} // namespace kelvorande
