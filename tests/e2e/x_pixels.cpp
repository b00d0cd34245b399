// SPDX-License-Identifier: ISC
#include "x_pixels.hpp"

#include <X11/Xutil.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvorande::e2e {
namespace {

// Reads window pixels back from the X server and turns them into 8-bit RGB for comparison or
// saving. The window readers fetch a rectangle through grab, decode its pixels with pixel_rgb and
// free the image before returning. An image that cannot be fetched gives an empty result, or false
// from write_ppm, so it stays distinct from a count of zero.
int channel(unsigned long pixel, unsigned long mask)
{
  // A zero mask has no lowest set bit to shift to, and max would be zero in the division below.
  if (mask == 0) {
    return 0;
  }
  const int           shift = std::countr_zero(mask);
  const unsigned long max   = mask >> shift;
  // Stretches the field to 0..255, rounding down: for mask 0xF800 the shift is 11 and max is 31,
  // so a field of 16 gives 16 * 255 / 31 = 131.
  return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

Rgb8 decode(const XImage* image, unsigned long pixel)
{
  return { channel(pixel, image->red_mask), channel(pixel, image->green_mask),
           channel(pixel, image->blue_mask) };
}

XImage* grab(Display* dpy, Window win, int x, int y, unsigned w, unsigned h)
{
  // With an error handler that returns, as xprobe's does, a failed request comes back as null.
  return XGetImage(dpy, win, x, y, w, h, AllPlanes, ZPixmap);
}

} // namespace

Rgb8 pixel_rgb(XImage* image, int x, int y)
{
  return decode(image, XGetPixel(image, x, y));
}

Rgb8 to_rgb8(double r, double g, double b)
{
  // Rounds to nearest, halves away from zero: 0.5 becomes 127.5, then 128.
  const auto c = [](double v) { return static_cast<int>(std::lround(v * 255.0)); };
  return { c(r), c(g), c(b) };
}

bool near(Rgb8 a, Rgb8 b, int tolerance)
{
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::optional<Rgb8> read_pixel(Display* dpy, Window win, PixelPoint p)
{
  XImage* image = grab(dpy, win, p.x, p.y, 1, 1);
  if (image == nullptr) {
    return std::nullopt;
  }
  const Rgb8 rgb = pixel_rgb(image, 0, 0);
  XDestroyImage(image);
  return rgb;
}

std::optional<ColumnSpan> find_in_row(Display* dpy, Window win, int y, int x0, int x1, Rgb8 wanted,
                                      int tolerance)
{
  // Also keeps the width below from wrapping to a huge unsigned value.
  if (x1 < x0) {
    return std::nullopt;
  }
  XImage* image = grab(dpy, win, x0, y, static_cast<unsigned>(x1 - x0 + 1), 1);
  if (image == nullptr) {
    return std::nullopt;
  }
  std::optional<ColumnSpan> span;
  // Image columns start at 0, so x0 is added back. Gaps are not noticed: matches at 12 and 19
  // alone give the span 12 to 19.
  for (int x = 0; x <= x1 - x0; ++x) {
    if (near(pixel_rgb(image, x, 0), wanted, tolerance)) {
      if (!span) {
        span = ColumnSpan{ x0 + x, x0 + x };
      }
      span->last = x0 + x;
    }
  }
  XDestroyImage(image);
  return span;
}

std::optional<int> count_in_rect(Display* dpy, Window win, PixelPoint from, PixelPoint to,
                                 Rgb8 wanted, int tolerance)
{
  if (to.x < from.x || to.y < from.y) {
    return std::nullopt;
  }
  const int w = to.x - from.x + 1;
  const int h = to.y - from.y + 1;
  XImage*   image =
    grab(dpy, win, from.x, from.y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (image == nullptr) {
    return std::nullopt;
  }
  int n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      n += near(pixel_rgb(image, x, y), wanted, tolerance);
    }
  }
  XDestroyImage(image);
  return n;
}

bool write_ppm(Display* dpy, Window win, const std::string& path)
{
  XWindowAttributes attrs;
  if (XGetWindowAttributes(dpy, win, &attrs) == 0) {
    return false;
  }
  XImage* image =
    grab(dpy, win, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height));
  if (image == nullptr) {
    return false;
  }
  // A failed open still falls through to XDestroyImage, so the image is freed either way.
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out != nullptr) {
    std::fprintf(out, "P6\n%d %d\n255\n", attrs.width, attrs.height);
    for (int y = 0; y < attrs.height; ++y) {
      for (int x = 0; x < attrs.width; ++x) {
        const Rgb8 c = pixel_rgb(image, x, y);
        std::fputc(c.r, out);
        std::fputc(c.g, out);
        std::fputc(c.b, out);
      }
    }
    std::fclose(out);
  }
  XDestroyImage(image);
  return out != nullptr;
}

} // namespace kelvorande::e2e
