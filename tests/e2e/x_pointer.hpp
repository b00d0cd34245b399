// SPDX-License-Identifier: ISC
// Real pointer and key input through the XTest extension, addressed in a window's own pixels: the
// X server moves the pointer and delivers the events exactly as it would for a mouse and keyboard.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace kelvorande::e2e {

struct PixelPoint {
  int x;
  int y;
};

// Whether the server offers XTest; everything below needs it.
bool have_xtest(Display* dpy);

// Moves the pointer to p, presses and releases button 1 there, times times in a row (2: a double
// click, quick enough for any toolkit's double-click time).
bool click(Display* dpy, Window win, PixelPoint p, int times = 1);

// Presses button 1 at from, moves in steps equal motions to to, and releases there.
bool drag(Display* dpy, Window win, PixelPoint from, PixelPoint to, int steps);

// Moves the pointer to p (the keyboard focus follows the pointer where no window manager sets
// it), presses the keys in order and releases them in reverse: {Control_L, s} is Ctrl+S.
bool press_keys(Display* dpy, Window win, PixelPoint p, const std::vector<KeySym>& keys);

} // namespace kelvorande::e2e
