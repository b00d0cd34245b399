// SPDX-License-Identifier: ISC
// The frame's cairo image as the rasterizer's pixel target, and the palette's colours as its
// paints: direct access to the pixels between cairo calls, and cairo's rounding of a solid colour.
#pragma once

#include "raster/pixels.hpp"
#include "rgb.hpp"

#include <cairo.h>

namespace kelvorande {

// Direct access to the target of a cairo context that is scaled by the UI scale alone: cairo's
// pending drawing is finished first (and, for an image shared with the X server, the server's
// reading of the last frame), and cairo is told of the change at the end.
class DirectPixels {
public:
  explicit DirectPixels(cairo_t* cr) noexcept;
  ~DirectPixels();
  DirectPixels(const DirectPixels&)            = delete;
  DirectPixels& operator=(const DirectPixels&) = delete;

  bool               ok() const { return target_.data != nullptr; }
  const PixelTarget& target() const { return target_; }

private:
  cairo_surface_t* surface_ = nullptr;
  PixelTarget      target_;
};

// A colour as cairo composites it when set as the source: its 16-bit channels' high bytes,
// premultiplied by `alpha`.
Paint paint_of(Rgb colour, double alpha = 1.0) noexcept;

} // namespace kelvorande
