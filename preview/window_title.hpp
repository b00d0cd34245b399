// SPDX-License-Identifier: ISC
// The title a window list shows for the preview's top-level UI window.
#pragma once

#include <X11/Xlib.h>

namespace kelvorande {

// Names the window (WM_NAME and the UTF-8 _NET_WM_NAME) through a connection of our own; the UI's
// connection belongs to the UI. Nothing happens without a display.
void set_window_title(Window window, const char* title);

} // namespace kelvorande
