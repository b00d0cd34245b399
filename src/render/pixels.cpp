#include "render/pixels.hpp"

#include <algorithm>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace kelvorande {

namespace {

// cairo keeps colours as 16-bit channels; pixman's 8-bit solid colour is their high byte.
inline uint32_t channel8(double v)
{
  const double c = v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
  return static_cast<uint32_t>(static_cast<uint16_t>(c * 65535.0 + 0.5)) >> 8;
}

} // namespace

void fill_span(uint32_t* p, int n, uint32_t value) noexcept
{
#if defined(__SSE2__)
  // Long runs go around the cache, whole lines at a time. The X server has just read this image
  // for the last frame, and an ordinary store to a line another core has read waits for that
  // core to let go of it first: that wait, not the writing, was most of a frame's first pass
  // over the image. Partial lines at either end are stored as usual (the shared image's rows
  // start on a line, see create_images). DirectPixels fences these stores.
  if (n >= 64) {
    for (; (reinterpret_cast<uintptr_t>(p) & 63) != 0; ++p, --n) {
      *p = value;
    }
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (; n >= 16; n -= 16, p += 16) {
      auto* line = reinterpret_cast<__m128i*>(p);
      _mm_stream_si128(line, v);
      _mm_stream_si128(line + 1, v);
      _mm_stream_si128(line + 2, v);
      _mm_stream_si128(line + 3, v);
    }
  }
#endif
  std::fill(p, p + n, value);
}

namespace {
constexpr size_t PAGE = 4096;
} // namespace

void prefetch_rows(const PixelTarget& t, int from, int to) noexcept
{
#if defined(__SSE2__)
  from               = std::max(from, 0);
  to                 = std::min(to, t.height - 1);
  const size_t bytes = static_cast<size_t>(t.width) * sizeof(uint32_t);
  for (int y = from; y <= to; ++y) {
    const char* row = reinterpret_cast<const char*>(t.row(y));
    for (size_t o = 0; o < bytes; o += PAGE) { // a line of every page the row touches
      _mm_prefetch(row + o, _MM_HINT_T0);
    }
    _mm_prefetch(row + bytes - 1, _MM_HINT_T0);
  }
#else
  (void)t;
  (void)from;
  (void)to;
#endif
}

int prefetch_distance(const PixelTarget& t) noexcept
{
  // About eight pages ahead: enough lookups in flight, and their lines still in the cache when
  // the pass arrives.
  const size_t row_bytes = std::max<size_t>(static_cast<size_t>(t.stride) * sizeof(uint32_t), 1);
  return static_cast<int>((8 * PAGE + row_bytes - 1) / row_bytes);
}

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
#if defined(__SSE2__)
    _mm_sfence(); // what fill_span streamed is in memory before cairo or the X server reads it
#endif
    cairo_surface_mark_dirty(surface_);
  }
}

Paint paint_of(Rgb colour, double alpha) noexcept
{
  return Paint{ channel8(colour.r * alpha), channel8(colour.g * alpha), channel8(colour.b * alpha),
                channel8(alpha) };
}

} // namespace kelvorande
