// SPDX-License-Identifier: ISC
#include "reference_present.hpp"

#include <cairo-xlib.h>
#include <cstdint>

namespace kelvorande::bench {

ReferencePresent::ReferencePresent(int x, int width, int height)
{
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    // Leaves every member at its null default: ok() then returns false and the destructor has
    // nothing to release.
    return;
  }
  const int screen = DefaultScreen(display_);
  window_ =
    XCreateSimpleWindow(display_, RootWindow(display_, screen), x, 0, static_cast<unsigned>(width),
                        static_cast<unsigned>(height), 0, 0, 0);
  // Must come before the mapping: without this mask no MapNotify would arrive and the loop below
  // would wait forever.
  XSelectInput(display_, window_, StructureNotifyMask);
  XMapWindow(display_, window_);
  for (XEvent e;;) { // mapped before the first paint
    XNextEvent(display_, &e);
    if (e.type == MapNotify) {
      break;
    }
  }
  win_ =
    cairo_xlib_surface_create(display_, window_, DefaultVisual(display_, screen), width, height);
  win_cr_     = cairo_create(win_);
  image_      = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(image_);
  cairo_set_source_rgb(cr, 0.125, 0.125, 0.145);
  cairo_paint(cr);
  cairo_destroy(cr);
}

ReferencePresent::~ReferencePresent()
{
  if (display_ == nullptr) {
    return;
  }
  cairo_surface_destroy(image_);
  cairo_destroy(win_cr_);
  cairo_surface_destroy(win_);
  // Comes last because the xlib surface uses this connection until it is destroyed; closing it
  // also makes the server destroy the window.
  XCloseDisplay(display_);
}

void ReferencePresent::touch()
{
  // Change one pixel and say so: cairo must not reuse an upload of an unchanged image.
  cairo_surface_flush(image_);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image_));
  // The low byte is blue in RGB24. It wraps from 255 to 0, so two successive frames still differ.
  px[0]    = ++frame_ & 0xffu;
  cairo_surface_mark_dirty(image_);
}

void ReferencePresent::present()
{
  cairo_set_source_surface(win_cr_, image_, 0, 0);
  cairo_paint(win_cr_);
  cairo_surface_flush(win_);
  // Sends the buffered requests without waiting for the server, which is left to sync().
  XFlush(display_);
}

void ReferencePresent::sync()
{
  XSync(display_, False);
}

} // namespace kelvorande::bench
