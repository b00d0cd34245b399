// SPDX-License-Identifier: ISC
// The yardstick: presenting a plain RGB24 image of the window's size onto a mapped window, as the
// straightforward frame does, on a connection of its own.
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

namespace kelvorande::bench {

class ReferencePresent {
public:
  // A window of the given size at (x, 0), clear of the UI's own window so both are seen whole.
  ReferencePresent(int x, int width, int height);
  ~ReferencePresent();
  ReferencePresent(const ReferencePresent&)            = delete;
  ReferencePresent& operator=(const ReferencePresent&) = delete;

  bool ok() const { return display_ != nullptr; }
  // A new frame's worth of image content, as if it had just been drawn (not timed).
  void touch();
  // Paint the image onto the window, flush the surface and the connection (the timed part).
  void present();
  // Wait until the server has done it (not timed).
  void sync();

private:
  Display*         display_ = nullptr;
  Window           window_  = 0;
  cairo_surface_t* win_     = nullptr;
  cairo_t*         win_cr_  = nullptr;
  cairo_surface_t* image_   = nullptr;
  unsigned         frame_   = 0;
};

} // namespace kelvorande::bench
