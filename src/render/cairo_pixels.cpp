// SPDX-License-Identifier: ISC
#include "render/cairo_pixels.hpp"

#include <cstdint>

namespace kelvorande {

namespace {

// cairo keeps colours as 16-bit channels; pixman's 8-bit solid colour is their high byte.
inline uint32_t channel8(double v)
{
  const double c = v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
  return static_cast<uint32_t>(static_cast<uint16_t>(c * 65535.0 + 0.5)) >> 8;
}

} // namespace

DirectPixels::DirectPixels(cairo_t* cr) noexcept
{
  cairo_surface_t* s = cairo_get_target(cr);
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    return;
  }
  const cairo_format_t f = cairo_image_surface_get_format(s);
  if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) {
    return;
  }
  cairo_surface_flush(s);
  surface_ = s;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  target_.data   = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  target_.stride = cairo_image_surface_get_stride(s) / 4;
  target_.width  = cairo_image_surface_get_width(s);
  target_.height = cairo_image_surface_get_height(s);
  target_.scale  = m.xx;
}

DirectPixels::~DirectPixels()
{
  if (surface_ != nullptr) {
    finish_streamed_stores(); // before cairo or the X server reads the image
    cairo_surface_mark_dirty(surface_);
  }
}

Paint paint_of(Rgb colour, double alpha) noexcept
{
  return Paint{ channel8(colour.r * alpha), channel8(colour.g * alpha), channel8(colour.b * alpha),
                channel8(alpha) };
}

} // namespace kelvorande
