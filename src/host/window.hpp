// SPDX-License-Identifier: ISC
// The instance's X connection, its window, made at the canvas's size (a host may give it another),
// and the cairo objects on it.
#pragma once

#include "host/instance.hpp"

namespace kelvorande {

// Opens the display and checks the parent. False when no display opens, the error registry is
// full or the parent window does not exist; what was taken is left for release_window.
bool open_display(UiInstance& ui) noexcept;

// Creates the window (unmapped) of width x height with size hints that ask for that one size, the
// window surface and the off-screen image, its context scaled by ui.scale.
void create_window(UiInstance& ui, int width, int height) noexcept;

// Waits for the server to finish reading the image, then releases the frame scratch and destroys
// the cairo objects, the colormap and the connection (which takes the window with it), each only
// if present.
void release_window(UiInstance& ui) noexcept;

} // namespace kelvorande
