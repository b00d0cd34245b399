// SPDX-License-Identifier: ISC
// What the frame is drawn into and shown from: the window's cairo surface, the off-screen image,
// their contexts, the image the window is painted from and the frame's working memory. The
// instance holds one; it is made with the window and released before the window's connection.
#pragma once

#include <cairo.h>

namespace kelvorande {

struct FrameScratch;

// Zero-filled: nothing made yet.
struct FrameTarget {
  cairo_surface_t* win_surface;
  cairo_t*         win_cr; // unscaled; only copies the finished frame to the window
  cairo_surface_t* img_surface;
  cairo_t*         img_cr;        // scaled to logical units; every element is drawn here
  cairo_surface_t* shown_surface; // the image the window is painted from; img_surface is a view
                                  // of its pixels (null: img_surface is painted itself)
  FrameScratch* frame_scratch;    // the frame's working memory for img_surface (frame_scratch.hpp)
};

// Takes `window_surface` (width x height device pixels, the target releases it) and makes its
// context, the off-screen image of the same size and the image's context, scaled by `scale`.
// False when any of them is in error; what was made is left for release_frame_target.
bool open_frame_target(FrameTarget& target, cairo_surface_t* window_surface, int width, int height,
                       double scale) noexcept;

// Waits for the server to finish reading the image, then releases the frame scratch and destroys
// the cairo objects, each only if present.
void release_frame_target(FrameTarget& target) noexcept;

} // namespace kelvorande
