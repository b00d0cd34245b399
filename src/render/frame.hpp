// SPDX-License-Identifier: ISC
// The frame painter: what the frame's steps draw with, in logical units and palette colours.
// Shapes go straight into the image through the rasterizer; text goes through cairo. Direct pixel
// access is opened with the first shape and closed only where cairo must see the image (text, and
// the end of the frame).
#pragma once

#include "render/cairo_pixels.hpp"
#include "render/canvas.hpp"
#include "render/faces.hpp"

#include <cairo.h>
#include <optional>
#include <span>

namespace kelvorande {

struct FrameScratch;
class Rasterizer;

class FramePainter {
public:
  // Draws into the image of `cr` (scaled by the UI scale alone) with the frame's scratch; without
  // the scratch no polygon is drawn, and without pixel access no shape at all.
  FramePainter(cairo_t* cr, FrameScratch* scratch) noexcept;
  ~FramePainter();
  FramePainter(const FramePainter&)            = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  // The whole canvas in one colour, left out where one of `faces` will cover whole pixels.
  void background(Rgb colour, std::span<const Face> faces) noexcept;
  void face(const Face& f) noexcept;

  void rect(double x, double y, double w, double h, Rgb colour) noexcept;
  // A rectangle's outline stroked `width` wide, centred on its edges.
  void outline(double x, double y, double w, double h, double width, Rgb colour) noexcept;
  // Straight lines of the given width, butt-capped.
  void hline(double x0, double x1, double y, double width, Rgb colour) noexcept;
  void vline(double x, double y0, double y1, double width, Rgb colour) noexcept;

  void circle(double cx, double cy, double radius, Rgb colour) noexcept;
  // A circle's outline stroked `width` wide.
  void ring(double cx, double cy, double radius, double width, Rgb colour) noexcept;

  // points[0..n) stroked `width` wide, as cairo strokes by default (butt caps, mitred joins); a
  // polyline longer than the frame's scratch holds joints for is not drawn, as is an area with
  // more edges than the rasterizer holds. Both polygons take their points in logical units and
  // leave them in device pixels: the caller's array is the only copy of the points.
  void polyline(Point* points, int n, double width, Rgb colour) noexcept;
  // The area between the polyline points[0..n) (x growing) and the horizontal line at `base`
  // below it, closed by vertical sides at both ends.
  void area_to_baseline(Point* points, int n, double base, Rgb colour, double alpha) noexcept;

  // Text in "Sans" of `size`: its baseline from (x, y); centred on cx by its inked extent; or
  // reading upwards from (x, y).
  void text(const char* s, double x, double y, double size, Rgb colour) noexcept;
  void text_centred(const char* s, double cx, double y, double size, Rgb colour) noexcept;
  void text_upwards(const char* s, double x, double y, double size, Rgb colour) noexcept;

private:
  const PixelTarget* pixels() noexcept; // null when the image cannot be reached
  Rasterizer*        raster() noexcept; // with pixels(); null without the scratch
  void               to_device(Point* points, int n) noexcept;
  void               for_cairo() noexcept;
  void               use_font(double size) noexcept;

  // The font of each size this frame has drawn text in: the first text of a size selects it, and
  // later ones set the very font cairo made for that, rather than have it looked up anew.
  struct SizedFont {
    double               size;
    cairo_scaled_font_t* font;
  };
  static constexpr int FONT_SIZES = 8;

  cairo_t*                    cr_;
  FrameScratch*               scratch_;
  std::optional<DirectPixels> direct_;
  SizedFont                   fonts_[FONT_SIZES]{};
  int                         font_count_ = 0;
};

} // namespace kelvorande
