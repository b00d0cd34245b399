// SPDX-License-Identifier: ISC
#include "screenshot.hpp"

#include <X11/Xutil.h>
#include <cairo.h>
#include <cstdint>

namespace kelvorande {

// Reads the window's pixels from the X server into a client-side image, copies them one by one
// into a cairo surface and writes that as a PNG. Each failure sets the reason and returns false,
// and what was acquired up to then is released on every path.
bool save_window_png(Window window, const std::string& path, std::string* why)
{
  // Our own connection: the UI's belongs to the UI.
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    *why = "cannot open the display";
    return false;
  }
  XWindowAttributes attrs;
  XImage*           image = nullptr;
  if (XGetWindowAttributes(dpy, window, &attrs)) {
    image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attrs.width),
                      static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
  }
  if (image == nullptr) {
    XCloseDisplay(dpy);
    *why = "cannot read the window's pixels";
    return false;
  }
  cairo_surface_t* png =
    cairo_image_surface_create(CAIRO_FORMAT_RGB24, image->width, image->height);
  unsigned char* data   = cairo_image_surface_get_data(png);
  const int      stride = cairo_image_surface_get_stride(png);
  for (int y = 0; y < image->height; ++y) {
    // The stride is in bytes and may exceed the row's pixels, so the row is found before the cast.
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < image->width; ++x) {
      // XGetPixel hides the image's byte order and padding; the mask keeps the low 24 bits, the
      // ones RGB24 uses.
      row[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffffu;
    }
  }
  // Cairo must be told of pixels written behind its back before it uses the surface again.
  cairo_surface_mark_dirty(png);
  const bool ok = cairo_surface_write_to_png(png, path.c_str()) == CAIRO_STATUS_SUCCESS;
  if (!ok) {
    *why = "cannot write " + path;
  }
  cairo_surface_destroy(png);
  XDestroyImage(image);
  XCloseDisplay(dpy);
  return ok;
}

} // namespace kelvorande
