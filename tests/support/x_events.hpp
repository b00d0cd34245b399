// SPDX-License-Identifier: ISC
// Small X requests that tests make on their own connection, as a window manager or the server
// would.
#pragma once

#include <X11/Xlib.h>
#include <gtest/gtest.h>

namespace kelvorande::test {

// The window manager's close request (WM_DELETE_WINDOW), as a ClientMessage to the window.
void send_close_request(Display* dpy, Window window);

// A press, motions or a release at window pixel (x, y), queued on the window like the server's.
void send_button(Display* dpy, Window window, bool press, int x, int y);
void send_motion(Display* dpy, Window window, int x, int y);

} // namespace kelvorande::test
