// Working memory of the frame, made with the first frame and kept with the image it draws into
// (released with it): the rasterizer's buffers and the history's device points. It holds no
// picture content from one frame to the next.
#pragma once

#include "render/canvas.hpp"
#include "render/outline.hpp"
#include "render/raster.hpp"

#include <cairo.h>

namespace kelvorande {

struct FrameScratch {
  Rasterizer  raster;
  Point       points[HISTORY_LEN];
  StrokeJoint joints[HISTORY_LEN];

  FrameScratch(int width, int height) noexcept
    : raster(width, height)
  {
  }
};

// The scratch of the image that `cr` draws into; null when it cannot be had.
FrameScratch* frame_scratch(cairo_t* cr) noexcept;

} // namespace kelvorande
