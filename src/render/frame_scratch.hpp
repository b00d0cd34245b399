// SPDX-License-Identifier: ISC
// Working memory of the frame: the rasterizer's buffers and a polyline's joints. It is
// one of the window's resources (UiInstance::frame_scratch), made with the first frame for the
// image's size and released with the images; it holds no picture content from one frame to the
// next.
#pragma once

#include "raster/outline.hpp"
#include "raster/raster.hpp"
#include "render/canvas.hpp"

namespace kelvorande {

struct UiInstance;

struct FrameScratch {
  Rasterizer  raster;
  StrokeJoint joints[HISTORY_LEN];

  FrameScratch(int width, int height) noexcept
    : raster(width, height)
  {
  }
};

// The instance's scratch, made for its image on first use; null when it cannot be had. It is
// released with release_frame_scratch (draw.hpp).
FrameScratch* frame_scratch(UiInstance& ui) noexcept;

} // namespace kelvorande
