// SPDX-License-Identifier: ISC
#include "render/frame.hpp"

#include "raster/outline.hpp"
#include "render/cairo_text.hpp"
#include "render/frame_scratch.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvorande {

FramePainter::FramePainter(cairo_t* cr, FrameScratch* scratch) noexcept
  : cr_(cr)
  , scratch_(scratch)
{
}

FramePainter::~FramePainter()
{
  // Direct access ends first, while the context is still in use; then each reference taken in
  // use_font is given back.
  for_cairo();
  for (int i = 0; i < font_count_; ++i) {
    cairo_scaled_font_destroy(fonts_[i].font);
  }
}

const PixelTarget* FramePainter::pixels() noexcept
{
  // Opened by the first shape and shared by those that follow until for_cairo. A failed access is
  // kept too, so shapes draw nothing until the next reset.
  if (!direct_) {
    direct_.emplace(cr_);
  }
  return direct_->ok() ? &direct_->target() : nullptr;
}

Rasterizer* FramePainter::raster() noexcept
{
  // A non-null result means pixels() succeeded, which is why callers use direct_->target() without
  // a check.
  return scratch_ != nullptr && pixels() != nullptr ? &scratch_->raster : nullptr;
}

void FramePainter::for_cairo() noexcept
{
  direct_.reset(); // tells cairo of what was drawn straight into the image
}

void FramePainter::background(Rgb colour, std::span<const Face> faces) noexcept
{
  const PixelTarget* target = pixels();
  if (target == nullptr) {
    return;
  }
  const PixelTarget t = *target;
  // The whole pixels each face covers: those its fill will set anyway.
  struct Cover {
    int x0, y0, x1, y1;
  };
  constexpr int MAX_FACES = 8;
  Cover         covers[MAX_FACES];
  int           n = 0;
  const double  s = t.scale;
  // Faces past the eighth are simply not left out: the background is painted beneath them as well.
  for (const Face& f : faces.first(std::min<size_t>(faces.size(), MAX_FACES))) {
    // Starts round up and ends round down, so a partly covered edge pixel still gets background to
    // blend with. At scale 1.25 the plot's left edge, 46, falls at 57.5: the cover starts at 58
    // and pixel 57 is painted.
    covers[n++] = Cover{ static_cast<int>(std::ceil(f.x * s)), static_cast<int>(std::ceil(f.y * s)),
                         static_cast<int>(std::floor((f.x + f.w) * s)),
                         static_cast<int>(std::floor((f.y + f.h) * s)) };
  }
  const uint32_t bg    = paint_of(colour).pixel();
  const int      ahead = prefetch_distance(t); // the frame's first pass over the image
  prefetch_rows(t, 0, ahead - 1);
  for (int y = 0; y < t.height; ++y) {
    prefetch_rows(t, y + ahead, y + ahead);
    uint32_t* row  = t.row(y);
    int       from = 0;
    // Fills the gaps between covers. At scale 1 and width 900, row 100 is painted 0 to 46, 760 to
    // 772 and 888 to 900. Covers must come left to right: one starting before `from` is not left
    // out.
    for (int i = 0; i < n; ++i) {
      const Cover& c = covers[i];
      if (y >= c.y0 && y < c.y1 && c.x0 >= from && c.x1 > c.x0 && c.x0 <= t.width) {
        fill_span(row + from, c.x0 - from, bg);
        from = std::min(c.x1, t.width);
      }
    }
    if (from < t.width) {
      fill_span(row + from, t.width - from, bg);
    }
  }
}

void FramePainter::face(const Face& f) noexcept
{
  // Where background() left this face out, only this fill replaces the last frame's pixels.
  rect(f.x, f.y, f.w, f.h, f.colour);
}

void FramePainter::rect(double x, double y, double w, double h, Rgb colour) noexcept
{
  if (const PixelTarget* t = pixels()) {
    const double s = t->scale;
    fill_rect(*t, x * s, y * s, (x + w) * s, (y + h) * s, paint_of(colour));
  }
}

void FramePainter::outline(double x, double y, double w, double h, double width,
                           Rgb colour) noexcept
{
  if (const PixelTarget* t = pixels()) {
    // The line straddles the rectangle's edge, half its width on either side: x 46, w 714 and
    // width 1 give 45.5 to 760.5 outside and 46.5 to 759.5 inside.
    const double s = t->scale, k = width / 2;
    const double outer[4] = { (x - k) * s, (y - k) * s, (x + w + k) * s, (y + h + k) * s };
    const double inner[4] = { (x + k) * s, (y + k) * s, (x + w - k) * s, (y + h - k) * s };
    fill_ring(*t, outer, inner, paint_of(colour));
  }
}

void FramePainter::hline(double x0, double x1, double y, double width, Rgb colour) noexcept
{
  rect(x0, y - width / 2, x1 - x0, width, colour);
}

void FramePainter::vline(double x, double y0, double y1, double width, Rgb colour) noexcept
{
  rect(x - width / 2, y0, width, y1 - y0, colour);
}

void FramePainter::circle(double cx, double cy, double radius, Rgb colour) noexcept
{
  if (Rasterizer* r = raster()) {
    const double s = direct_->target().scale;
    add_circle(*r, cx * s, cy * s, radius * s, false);
    r->fill(direct_->target(), paint_of(colour));
  }
}

void FramePainter::ring(double cx, double cy, double radius, double width, Rgb colour) noexcept
{
  if (Rasterizer* r = raster()) {
    const double s = direct_->target().scale;
    // Radius 19 and width 1.2 give circles of 19.6 and 18.4; the second runs the opposite way, so
    // the fill leaves its inside empty.
    add_circle(*r, cx * s, cy * s, (radius + width / 2) * s, false);
    add_circle(*r, cx * s, cy * s, (radius - width / 2) * s, true); // the hole
    r->fill(direct_->target(), paint_of(colour));
  }
}

// The points in device pixels, where they lie.
void FramePainter::to_device(Point* points, int n) noexcept
{
  // Needs a successful raster() call first. The caller's array is overwritten, so passing it again
  // would scale it twice.
  const double s = direct_->target().scale;
  for (int i = 0; i < n; ++i) {
    points[i] = Point{ points[i].x * s, points[i].y * s };
  }
}

void FramePainter::polyline(Point* points, int n, double width, Rgb colour) noexcept
{
  Rasterizer* r = raster();
  if (r == nullptr) {
    return;
  }
  to_device(points, n);
  add_polyline_stroke(*r, points, n, width / 2 * direct_->target().scale, scratch_->joints);
  r->fill(direct_->target(), paint_of(colour));
}

void FramePainter::area_to_baseline(Point* points, int n, double base, Rgb colour,
                                    double alpha) noexcept
{
  Rasterizer* r = raster();
  if (r == nullptr) {
    return;
  }
  to_device(points, n);
  add_open_polyline(*r, points, n);
  // The baseline is not among the points, so it is scaled here on its own.
  r->fill_to_baseline(direct_->target(), paint_of(colour, alpha), base * direct_->target().scale);
}

void FramePainter::use_font(double size) noexcept
{
  for (int i = 0; i < font_count_; ++i) {
    // Exact comparison: a size differing in the last bit counts as another font.
    if (fonts_[i].size == size) {
      cairo_set_scaled_font(cr_, fonts_[i].font);
      return;
    }
  }
  set_font(cr_, size);
  cairo_scaled_font_t* made = cairo_get_scaled_font(cr_);
  // With the table full, the font just set still serves this text but is not remembered.
  // cairo_get_scaled_font lends its result, so a kept font needs its own reference.
  if (font_count_ < FONT_SIZES && cairo_scaled_font_status(made) == CAIRO_STATUS_SUCCESS) {
    fonts_[font_count_++] = SizedFont{ size, cairo_scaled_font_reference(made) };
  }
}

void FramePainter::text(const char* s, double x, double y, double size, Rgb colour) noexcept
{
  for_cairo();
  use_font(size);
  show_text(cr_, s, x, y, colour);
}

void FramePainter::text_centred(const char* s, double cx, double y, double size,
                                Rgb colour) noexcept
{
  for_cairo();
  use_font(size); // measured with the font it is shown in
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, s, &ext);
  // The ink begins x_bearing after the start point. With cx 802, width 40 and bearing 1 the text
  // starts at 781 and its ink spans 782 to 822.
  show_text(cr_, s, cx - ext.width / 2.0 - ext.x_bearing, y, colour);
}

void FramePainter::text_upwards(const char* s, double x, double y, double size, Rgb colour) noexcept
{
  for_cairo();
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  // Device y grows downwards, so a negative quarter turn makes the text climb. Moving first puts
  // its start at (x, y).
  cairo_rotate(cr_, -std::numbers::pi / 2);
  // Not use_font: a scaled font is made for one transformation, and the remembered ones belong to
  // the unrotated context.
  draw_text(cr_, s, 0, 0, size, colour);
  cairo_restore(cr_);
}

} // namespace kelvorande
