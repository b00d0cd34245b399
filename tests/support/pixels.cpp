// SPDX-License-Identifier: ISC
#include "pixels.hpp"

#include "host/ports.hpp"
#include "host/scale.hpp"
#include "render/draw.hpp"
#include "render/frame_scratch.hpp"

#include <X11/Xutil.h>
#include <cmath>
#include <cstdlib>

namespace kelvorande::test {

// Turns drawn output into 0x00RRGGBB values that tests compare with expected colours. OffscreenUi
// owns an image surface and a context scaled to logical units; at() draws a new frame before it
// reads through image_pixel. That read flushes cairo first, steps rows by the stride in bytes and
// masks off the top byte, which RGB24 leaves undefined.
uint32_t image_pixel(cairo_surface_t* surface, int x, int y)
{
  cairo_surface_flush(surface);
  const unsigned char* data   = cairo_image_surface_get_data(surface);
  const int            stride = cairo_image_surface_get_stride(surface);
  return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xffffffu;
}

uint32_t window_pixel(Display* display, Window window, int x, int y)
{
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return 0xff000000u; // no such pixel: matches no colour
  }
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xffffffu;
  XDestroyImage(image);
  return pixel;
}

static int channel(double v)
{
  // Rounds to nearest: 0.5 gives 127.5 and so 128, which pixel_is at tolerance 2 matches with 126
  // to 130.
  return static_cast<int>(std::lround(v * 255.0));
}

bool pixel_is(uint32_t pixel, Rgb colour, int tolerance)
{
  const int r = static_cast<int>((pixel >> 16) & 0xff);
  const int g = static_cast<int>((pixel >> 8) & 0xff);
  const int b = static_cast<int>(pixel & 0xff);
  return std::abs(r - channel(colour.r)) <= tolerance &&
         std::abs(g - channel(colour.g)) <= tolerance &&
         std::abs(b - channel(colour.b)) <= tolerance;
}

Rgb blend(Rgb over, double alpha, Rgb under)
{
  return Rgb{ over.r * alpha + under.r * (1 - alpha), over.g * alpha + under.g * (1 - alpha),
              over.b * alpha + under.b * (1 - alpha) };
}

OffscreenUi::OffscreenUi(double scale)
{
  set_parameter_defaults(ui);
  ui.scale       = scale;
  // Adding 0.5 before the cast rounds to the nearest device pixel, where the cast alone would drop
  // the fraction.
  const int w    = static_cast<int>(CANVAS_W * scale + 0.5);
  const int h    = static_cast<int>(CANVAS_H * scale + 0.5);
  ui.img_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  ui.img_cr      = cairo_create(ui.img_surface);
  cairo_scale(ui.img_cr, scale, scale);
}

OffscreenUi::~OffscreenUi()
{
  release_frame_scratch(ui);
  cairo_destroy(ui.img_cr);
  cairo_surface_destroy(ui.img_surface);
}

void OffscreenUi::render()
{
  render_frame(ui, ui);
}

uint32_t OffscreenUi::at(double x, double y)
{
  render();
  // At scale 1.5, logical x 10.5 becomes 15.75 and reads device column 15.
  return image_pixel(ui.img_surface, static_cast<int>(std::floor(x * ui.scale)),
                     static_cast<int>(std::floor(y * ui.scale)));
}

} // namespace kelvorande::test
