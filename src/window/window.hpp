// SPDX-License-Identifier: ISC
// The instance's X connection, its window, made at the canvas's size (a host may give it another),
// and the frame target on it.
#pragma once

#include "render/frame_target.hpp"

#include <X11/Xlib.h>
#include <cairo.h>
#include <cstdint>

namespace kelvorande {

// Zero-filled: nothing open yet. `hidden` and `visibility_checked_ns` are the visibility check's
// (visibility.hpp), under `lock` like the rest.
struct UiWindow {
  Display* display;
  Window   window;
  int32_t  screen;
  double   scale; // device pixels per logical unit
  Atom     wm_delete;
  Window   parent;   // the host's window we are a child of, 0: none
  Colormap colormap; // the window's own colormap, so it fits under a parent of any visual
  int32_t  hidden;   // the window cannot be seen: nothing is drawn
  int64_t  visibility_checked_ns;
};

// Seam: how the window's cairo surface is made (tests make it fail). Same contract as
// cairo_xlib_surface_create.
using WindowSurfaceFn = cairo_surface_t* (*)(Display*, Drawable, Visual*, int, int);
extern WindowSurfaceFn window_surface_fn;

// Opens the display and checks the parent. False when no display opens, the error registry is
// full or the parent window does not exist; what was taken is left for release_window.
bool open_display(UiWindow& w) noexcept;

// Creates the window (unmapped) of width x height with size hints that ask for that one size, and
// opens the frame target on it, the image's context scaled by w.scale. False when the window's
// surface or any part of the target is in error; what was made is left for release_window.
bool create_window(UiWindow& w, FrameTarget& target, int width, int height) noexcept;

// Releases the frame target, then the colormap and the connection (which takes the window with
// it), each only if present.
void release_window(UiWindow& w, FrameTarget& target) noexcept;

} // namespace kelvorande
