// SPDX-License-Identifier: ISC
// fill_rect gives each pixel the share of it that the rectangle covers (its share of the
// pixel's columns times its share of the pixel's rows), blended as blend_pixel blends: checked
// pixel by pixel against that rule, for edges on and off the pixel grid, rectangles within one
// column or one pixel, and rectangles cut by the image's edge, with opaque and translucent paints.
#include "raster/raster.hpp"
#include "render/cairo_pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace kelvorande;

namespace {

constexpr int W = 9, H = 7;

double share(int cell, double lo, double hi)
{
  const double a = std::max(static_cast<double>(cell), lo);
  const double b = std::min(static_cast<double>(cell + 1), hi);
  return b > a ? b - a : 0.0;
}

uint32_t background(int x, int y)
{
  return static_cast<uint32_t>(0x102030 + 0x0b0907 * (x + W * y)) & 0x00ffffffu;
}

} // namespace

TEST(FillRect, EachPixelGetsTheShareOfItThatTheRectangleCovers)
{
  struct Rect {
    double x0, y0, x1, y1;
  };
  const Rect rects[] = {
    { 0.3, 0.2, 5.7, 4.6 },    // every edge off the grid
    { 2.0, 1.0, 7.0, 5.0 },    // every edge on it
    { 3.25, 0.5, 3.75, 6.5 },  // within one column: a thin vertical line
    { 1.5, 2.0, 4.0, 3.0 },    // one whole row, left edge off the grid
    { 2.1, 1.1, 2.9, 1.9 },    // within one pixel
    { 6.5, -1.0, 11.0, 3.25 }, // cut by the right and top edges
    { 0.0, 0.0, 9.0, 7.0 },    // the whole image
  };
  const Paint           paints[] = { paint_of(Rgb{ 0.85, 0.32, 0.32 }),
                                     paint_of(Rgb{ 0.3, 0.79, 0.94 }, 0.45) };
  std::vector<uint32_t> pixels(W * H);
  const PixelTarget     t{ pixels.data(), W, W, H, 1.0 };
  for (const Rect& r : rects) {
    for (const Paint& p : paints) {
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
          pixels[static_cast<size_t>(y * W + x)] = background(x, y);
        }
      }
      fill_rect(t, r.x0, r.y0, r.x1, r.y1, p);
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
          const double   cover = share(x, r.x0, r.x1) * share(y, r.y0, r.y1);
          const uint32_t m     = static_cast<uint32_t>(cover * 255.0 + 0.5);
          const uint32_t want  = m == 0                   ? background(x, y)
                                 : m == 255 && p.a == 255 ? p.pixel()
                                                          : blend_pixel(background(x, y), p, m);
          ASSERT_EQ(pixels[static_cast<size_t>(y * W + x)], want)
            << "rectangle (" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << "), alpha "
            << p.a << ", pixel " << x << ", " << y;
        }
      }
    }
  }
}
