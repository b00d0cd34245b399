// SPDX-License-Identifier: ISC
#include "x_pictures.hpp"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstddef>

namespace kelvorande::e2e {
namespace {

// Pixels this far apart (in x and in y) are neighbours: a blended edge row does not split a
// picture in two.
constexpr int REACH = 2;
// The share of a picture's box that its colours cover; a blended edge row costs a few percent.
constexpr double MIN_COVER  = 0.9;
constexpr int    MIN_HEIGHT = 8;

} // namespace

std::optional<std::vector<PixelBox>> find_pictures(Display* dpy, Window win,
                                                   const std::vector<Rgb8>& colours, int tolerance,
                                                   int min_width)
{
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(dpy, win, &attrs) == 0 || attrs.width <= 0 || attrs.height <= 0) {
    return std::nullopt;
  }
  const int w     = attrs.width;
  const int h     = attrs.height;
  XImage*   image = XGetImage(dpy, win, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
  if (image == nullptr) {
    return std::nullopt;
  }
  const auto at = [w](int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
  };
  std::vector<char> in(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb8 seen = pixel_rgb(image, x, y);
      in[at(x, y)]    = std::any_of(colours.begin(), colours.end(),
                                    [&](Rgb8 c) { return near(seen, c, tolerance); });
    }
  }
  XDestroyImage(image);

  std::vector<PixelBox> found;
  std::vector<int>      stack;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (in[at(x, y)] != 1) {
        continue;
      }
      // One region, flooded from here; its pixels are marked 2 as they are taken.
      PixelBox box{ x, y, x, y };
      long     pixels = 0;
      in[at(x, y)]    = 2;
      stack.assign(1, y * w + x);
      while (!stack.empty()) {
        const int px = stack.back() % w;
        const int py = stack.back() / w;
        stack.pop_back();
        ++pixels;
        box = { std::min(box.x0, px), std::min(box.y0, py), std::max(box.x1, px),
                std::max(box.y1, py) };
        for (int ny = std::max(0, py - REACH); ny <= std::min(h - 1, py + REACH); ++ny) {
          for (int nx = std::max(0, px - REACH); nx <= std::min(w - 1, px + REACH); ++nx) {
            if (in[at(nx, ny)] == 1) {
              in[at(nx, ny)] = 2;
              stack.push_back(ny * w + nx);
            }
          }
        }
      }
      const int bw = box.x1 - box.x0 + 1;
      const int bh = box.y1 - box.y0 + 1;
      if (bw >= min_width && bh >= MIN_HEIGHT && 2 * bh <= bw + 2 &&
          static_cast<double>(pixels) >= MIN_COVER * bw * bh) {
        found.push_back(box);
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const PixelBox& a, const PixelBox& b) {
    return a.x0 != b.x0 ? a.x0 < b.x0 : a.y0 < b.y0;
  });
  return found;
}

} // namespace kelvorande::e2e
