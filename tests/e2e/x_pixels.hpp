// SPDX-License-Identifier: ISC
// Reading what a window shows: single pixels as 8-bit RGB, compared with a palette colour, and
// the whole window as a PPM picture for a failed run's artefacts.
#pragma once

#include "x_pointer.hpp"

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace kelvorande::e2e {

struct Rgb8 {
  int r;
  int g;
  int b;
};

// The 0..1 colour as the 8-bit channels an RGB24 image stores.
Rgb8 to_rgb8(double r, double g, double b);

// Whether every channel of a is within tolerance of b.
bool near(Rgb8 a, Rgb8 b, int tolerance);

// The pixel at (x, y) of an image of a TrueColor window, whatever its visual's channel masks.
Rgb8 pixel_rgb(XImage* image, int x, int y);

// The pixel at p of a viewable TrueColor window, whatever its visual's channel masks.
std::optional<Rgb8> read_pixel(Display* dpy, Window win, PixelPoint p);

// The first and last column between x0 and x1 (inclusive, device pixels) of row y whose pixel is
// within tolerance of wanted; none when no pixel of the row matches.
struct ColumnSpan {
  int first;
  int last;
};
std::optional<ColumnSpan> find_in_row(Display* dpy, Window win, int y, int x0, int x1, Rgb8 wanted,
                                      int tolerance);

// How many pixels of the rectangle from `from` to `to` (inclusive, device pixels) are within
// tolerance of wanted; none when the rectangle cannot be read.
std::optional<int> count_in_rect(Display* dpy, Window win, PixelPoint from, PixelPoint to,
                                 Rgb8 wanted, int tolerance);

// Writes the window's content as a binary PPM.
bool write_ppm(Display* dpy, Window win, const std::string& path);

} // namespace kelvorande::e2e
