// SPDX-License-Identifier: ISC
#include "raster/pixels.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace kelvorande {

void fill_span(uint32_t* p, int n, uint32_t value) noexcept
{
#if defined(__SSE2__)
  // Long runs go around the cache, whole lines at a time. The X server has just read this image
  // for the last frame, and an ordinary store to a line another core has read waits for that
  // core to let go of it first (docs/performance.md has what that cost). Partial lines at either
  // end are stored as usual; finish_streamed_stores fences the streamed ones.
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

void finish_streamed_stores() noexcept
{
#if defined(__SSE2__)
  _mm_sfence();
#endif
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

// Rectangles and rings sit with fill_span, which their rows of whole pixels are made of: a grid
// line is hundreds of short spans, and the call to each would cost as much as its stores.

namespace {

inline uint32_t to_mask(double coverage)
{
  return static_cast<uint32_t>(coverage * 255.0 + 0.5);
}

// The share of column c (or row) inside [lo, hi].
inline double overlap(int c, double lo, double hi)
{
  const double a = std::max(static_cast<double>(c), lo);
  const double b = std::min(static_cast<double>(c + 1), hi);
  return b > a ? b - a : 0.0;
}

inline void put(uint32_t* px, const Paint& paint, uint32_t m)
{
  if (m == 0) {
    return;
  }
  *px = (m >= 255 && paint.a == 255) ? paint.pixel() : blend_pixel(*px, paint, m);
}

// One row of a rectangle from column x0 to x1 with vertical share cy; columns inside
// [skip_lo, skip_hi) are left alone.
void rect_row(uint32_t* row, double x0, double x1, double cy, const Paint& paint, int skip_lo,
              int skip_hi)
{
  const int      c0      = static_cast<int>(std::floor(x0));
  const int      c1      = static_cast<int>(std::ceil(x1));
  const int      full_lo = static_cast<int>(std::ceil(x0));
  const int      full_hi = static_cast<int>(std::floor(x1));
  const uint32_t m_full  = to_mask(cy);
  for (int c = c0; c < c1;) {
    if (c >= skip_lo && c < skip_hi) {
      c = skip_hi;
      continue;
    }
    if (c >= full_lo && c < full_hi) {
      const int end = std::min(full_hi, c < skip_lo ? skip_lo : full_hi);
      if (m_full >= 255 && paint.a == 255) {
        fill_span(row + c, end - c, paint.pixel());
      } else if (m_full > 0) {
        for (int k = c; k < end; ++k) {
          row[k] = blend_pixel(row[k], paint, m_full);
        }
      }
      c = end;
      continue;
    }
    put(row + c, paint, to_mask(overlap(c, x0, x1) * cy));
    ++c;
  }
}

} // namespace

void fill_rect(const PixelTarget& t, double x0, double y0, double x1, double y1,
               const Paint& paint) noexcept
{
  x0 = std::max(x0, 0.0);
  y0 = std::max(y0, 0.0);
  x1 = std::min(x1, static_cast<double>(t.width));
  y1 = std::min(y1, static_cast<double>(t.height));
  if (!(x1 > x0 && y1 > y0)) {
    return;
  }
  // The rows covered whole all look alike: their edge columns are worked out once (a vertical
  // line is all edge columns, and this is most of its cost).
  const int      full_lo = static_cast<int>(std::ceil(x0));
  const int      full_hi = static_cast<int>(std::floor(x1));
  const int      left    = static_cast<int>(std::floor(x0));
  const int      right   = static_cast<int>(std::ceil(x1)) - 1;
  const uint32_t m_left  = to_mask(overlap(left, x0, x1));
  const uint32_t m_right = to_mask(overlap(right, x0, x1));
  for (int r = static_cast<int>(std::floor(y0)); r < static_cast<int>(std::ceil(y1)); ++r) {
    const double cy = overlap(r, y0, y1);
    if (cy < 1.0) {
      rect_row(t.row(r), x0, x1, cy, paint, INT_MAX, INT_MAX);
      continue;
    }
    uint32_t* row = t.row(r);
    if (left < full_lo) {
      put(row + left, paint, m_left);
    }
    if (full_lo < full_hi) {
      if (paint.a == 255) {
        fill_span(row + full_lo, full_hi - full_lo, paint.pixel());
      } else {
        for (int c = full_lo; c < full_hi; ++c) {
          row[c] = blend_pixel(row[c], paint, 255);
        }
      }
    }
    if (right >= full_hi && right != left) {
      put(row + right, paint, m_right);
    }
  }
}

void fill_ring(const PixelTarget& t, const double o[4], const double in[4],
               const Paint& paint) noexcept
{
  const double x0 = std::max(o[0], 0.0), y0 = std::max(o[1], 0.0);
  const double x1 = std::min(o[2], static_cast<double>(t.width));
  const double y1 = std::min(o[3], static_cast<double>(t.height));
  if (!(x1 > x0 && y1 > y0)) {
    return;
  }
  // Columns that the inner rectangle covers whole, and those it touches at all.
  const int in_full_lo = static_cast<int>(std::ceil(in[0]));
  const int in_full_hi = static_cast<int>(std::floor(in[2]));
  const int in_lo      = static_cast<int>(std::floor(in[0]));
  const int in_hi      = static_cast<int>(std::ceil(in[2]));
  for (int r = static_cast<int>(std::floor(y0)); r < static_cast<int>(std::ceil(y1)); ++r) {
    const double cy_out = overlap(r, y0, y1);
    const double cy_in  = in[2] > in[0] ? overlap(r, in[1], in[3]) : 0.0;
    uint32_t*    row    = t.row(r);
    if (cy_in <= 0.0) {
      rect_row(row, x0, x1, cy_out, paint, INT_MAX, INT_MAX);
      continue;
    }
    // Where the inner rectangle covers as much of the row as the outer, nothing is drawn; at
    // the inner rectangle's own edges the two shares are subtracted.
    const bool hollow = cy_in >= cy_out;
    rect_row(row, x0, x1, cy_out, paint, in_lo, in_hi);
    for (int c = in_lo; c < in_hi; ++c) {
      if (hollow && c >= in_full_lo && c < in_full_hi) {
        c = in_full_hi - 1;
        continue;
      }
      const double cover = overlap(c, x0, x1) * cy_out - overlap(c, in[0], in[2]) * cy_in;
      if (c >= 0 && c < t.width && cover > 0.0) {
        put(row + c, paint, to_mask(cover));
      }
    }
  }
}

} // namespace kelvorande
