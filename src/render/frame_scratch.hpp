// SPDX-License-Identifier: ISC
// Working memory of the frame: the rasterizer's buffers and a polyline's joints. It is
// part of the frame target (FrameTarget::frame_scratch), made with the first frame for the
// image's size and released with the images; it holds no picture content from one frame to the
// next.
#pragma once

#include "raster/outline.hpp"
#include "raster/raster.hpp"
#include "render/canvas.hpp"

namespace kelvorande {

struct FrameTarget;

struct FrameScratch {
  Rasterizer  raster;
  StrokeJoint joints[HISTORY_LEN];

  FrameScratch(int width, int height) noexcept
    : raster(width, height)
  {
  }
};

// The target's scratch, made for its image on first use; null when it cannot be had.
FrameScratch* frame_scratch(FrameTarget& target) noexcept;

// Releases the scratch; before the image is released, and wherever it is.
void release_frame_scratch(FrameTarget& target) noexcept;

} // namespace kelvorande
