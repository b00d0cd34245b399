// SPDX-License-Identifier: ISC
// Reading pixels back: from the off-screen image or from the window on the server.
#pragma once

#include "host/instance.hpp"
#include "render/canvas.hpp"

#include <X11/Xlib.h>
#include <cairo.h>
#include <cstdint>
#include <gtest/gtest.h>

namespace kelvorande::test {

// 0x00RRGGBB of an RGB24 image at device pixel (x, y).
uint32_t image_pixel(cairo_surface_t* surface, int x, int y);

// 0x00RRGGBB of a window's pixel, read with XGetImage.
uint32_t window_pixel(Display* display, Window window, int x, int y);

// Every channel within `tolerance` of the colour (0..255 per channel).
bool pixel_is(uint32_t pixel, Rgb colour, int tolerance = 2);

// The colour `over` at `alpha` composited on `under`, as cairo rounds it (within a unit or two).
Rgb blend(Rgb over, double alpha, Rgb under);

// An instance with only the off-screen image, for drawing without X; parameter defaults set.
struct OffscreenUi {
  UiInstance ui{};
  explicit OffscreenUi(double scale);
  ~OffscreenUi();
  OffscreenUi(const OffscreenUi&)            = delete;
  OffscreenUi& operator=(const OffscreenUi&) = delete;

  // Renders one frame and returns the pixel at logical (x, y), rounded to the device grid.
  uint32_t at(double x, double y);
  void     render();
};

} // namespace kelvorande::test
