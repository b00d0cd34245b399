// SPDX-License-Identifier: ISC
// Finding a plug-in's small pictures in a host's window by what they show, wherever the host's
// layout puts them: solid boxes drawn in a few known colours.
#pragma once

#include "x_pixels.hpp"

#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace kelvorande::e2e {

struct PixelBox {
  int x0, y0, x1, y1; // inclusive, device pixels of the window
};

// The boxes, left to right, of every region of the window drawn in the colours (each pixel
// within tolerance of one of them; pixels up to two apart count as one region, so a row of
// blended pixels between two colours does not split it) that is at least min_width wide and 8
// pixels tall, at most half as tall as it is wide, and covered by the colours almost wholly.
// None when the window cannot be read.
std::optional<std::vector<PixelBox>> find_pictures(Display* dpy, Window win,
                                                   const std::vector<Rgb8>& colours, int tolerance,
                                                   int min_width);

} // namespace kelvorande::e2e
