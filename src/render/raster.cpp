#include "render/raster.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <new>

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

// floor and ceil for values known not to be negative (all device coordinates are clamped to the
// image): the plain conversion truncates, which is floor there, without a library call.
inline int floor_pos(float v)
{
  return static_cast<int>(v);
}
inline int ceil_pos(float v)
{
  const int i = static_cast<int>(v);
  return static_cast<float>(i) < v ? i + 1 : i;
}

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

Rasterizer::Rasterizer(int width, int height) noexcept
  : width_(width)
  , height_(height)
  , rows_(height + 2)
  , blocks_((width + BLOCK - 1) / BLOCK)
{
  edges_.reset(new (std::nothrow) Edge[CAPACITY]);
  order_.reset(new (std::nothrow) int[CAPACITY]);
  active_.reset(new (std::nothrow) int[CAPACITY]);
  block_first_.reset(new (std::nothrow) int[static_cast<size_t>(blocks_) * 2 + 2]);
  const size_t cells = static_cast<size_t>(BLOCK) * static_cast<size_t>(rows_);
  if (edges_ && order_ && active_ && block_first_) {
    acc_.reset(new (std::nothrow) float[cells]());
  }
  wide_ = wide_vectors_available();
}

void Rasterizer::add_edge(double x0, double y0, double x1, double y1) noexcept
{
  const double w = width_, h = height_;
  x0 = std::clamp(x0, 0.0, w);
  x1 = std::clamp(x1, 0.0, w);
  y0 = std::clamp(y0, 0.0, h);
  y1 = std::clamp(y1, 0.0, h);
  // Only edges that run across columns change the coverage down a column; NaN goes too.
  if (!(x0 != x1) || std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1) ||
      count_ == CAPACITY) {
    return;
  }
  Edge& e = edges_[count_++];
  e       = Edge{ static_cast<float>(x0),
            static_cast<float>(y0),
            static_cast<float>(x1),
            static_cast<float>(y1),
            0,
            0 };
  e.c0    = std::min(floor_pos(std::min(e.x0, e.x1)), width_ - 1);
  e.c1    = std::clamp(ceil_pos(std::max(e.x0, e.x1)) - 1, e.c0, width_ - 1);
}

void Rasterizer::fill(const PixelTarget& t, const Paint& paint) noexcept
{
  run(t, paint, std::numeric_limits<double>::quiet_NaN());
}

void Rasterizer::fill_to_baseline(const PixelTarget& t, const Paint& paint, double base) noexcept
{
  run(t, paint, std::clamp(base, 0.0, static_cast<double>(height_)));
}

void Rasterizer::run(const PixelTarget& t, const Paint& paint, double base) noexcept
{
  if (count_ == 0 || !ok()) {
    count_ = 0;
    return;
  }
  tables_made_ = false;
  // Edges sorted by the block of their first column (counting sort).
  int* first  = block_first_.get();
  int* cursor = first + blocks_ + 1;
  std::fill(first, first + blocks_ + 1, 0);
  int last_block = 0;
  for (int i = 0; i < count_; ++i) {
    ++first[edges_[i].c0 / BLOCK + 1];
    last_block = std::max(last_block, edges_[i].c1 / BLOCK);
  }
  for (int b = 0; b < blocks_; ++b) {
    first[b + 1] += first[b];
  }
  std::copy(first, first + blocks_, cursor);
  for (int i = 0; i < count_; ++i) {
    order_[cursor[edges_[i].c0 / BLOCK]++] = i;
  }

  int active = 0;
  for (int b = edges_[order_[0]].c0 / BLOCK; b <= last_block; ++b) {
    for (int k = first[b]; k < first[b + 1]; ++k) {
      active_[active++] = order_[k];
    }
    if (active == 0) {
      continue;
    }
    const int c_lo = b * BLOCK;
    const int c_hi = std::min(c_lo + BLOCK, width_);
    std::fill(spans_, spans_ + BLOCK, 0);
    for (int k = 0; k < BLOCK; ++k) {
      std::fill(span_lo_[k], span_lo_[k] + SPANS, INT_MAX);
      std::fill(span_hi_[k], span_hi_[k] + SPANS, -1);
    }
    for (int k = 0; k < active; ++k) {
      accumulate(edges_[active_[k]], c_lo, c_hi);
    }
    composite(t, paint, c_lo, c_hi, base);
    int kept = 0;
    for (int k = 0; k < active; ++k) {
      if (edges_[active_[k]].c1 >= c_hi) {
        active_[kept++] = active_[k];
      }
    }
    active = kept;
  }
  count_ = 0;
}

// The edge's share of each cell, column by column: the coverage of a pixel is the running sum
// of the cells down its column (the usual accumulation rasterizer, turned on its side because
// our outlines are long in x).
void Rasterizer::accumulate(const Edge& e, int c_lo, int c_hi) noexcept
{
  float dir = 1.0f;
  float ax = e.x0, ay = e.y0, bx = e.x1, by = e.y1;
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
    dir = -1.0f;
  }
  const float slope = (by - ay) / (bx - ax);
  const int   first = std::max(e.c0, c_lo);
  const int   last  = std::min(e.c1, c_hi - 1);
  for (int c = first; c <= last; ++c) {
    const float xa = std::max(static_cast<float>(c), ax);
    const float xb = std::min(static_cast<float>(c + 1), bx);
    if (!(xb > xa)) {
      continue;
    }
    const float ya   = ay + (xa - ax) * slope;
    const float yb   = ay + (xb - ax) * slope;
    const float d    = (xb - xa) * dir;
    float*      line = cells(c - c_lo);
    const float y0 = std::min(ya, yb), y1 = std::max(ya, yb);
    const int   y0i = floor_pos(y0);
    const float y0f = static_cast<float>(y0i);
    const int   y1i = ceil_pos(y1);
    int         top = y0i, bottom;
    if (y1i <= y0i + 1) {
      const float ymf = 0.5f * (ya + yb) - y0f;
      line[(y0i)*LANES] += d - d * ymf;
      line[(y0i + 1) * LANES] += d * ymf;
      bottom = y0i + 1;
    } else {
      const float s   = 1.0f / (y1 - y0);
      const float y0r = y0 - y0f;
      const float a0  = 0.5f * s * (1.0f - y0r) * (1.0f - y0r);
      const float y1r = y1 - static_cast<float>(y1i) + 1.0f;
      const float am  = 0.5f * s * y1r * y1r;
      line[(y0i)*LANES] += d * a0;
      if (y1i == y0i + 2) {
        line[(y0i + 1) * LANES] += d * (1.0f - a0 - am);
      } else {
        const float a1 = s * (1.5f - y0r);
        line[(y0i + 1) * LANES] += d * (a1 - a0);
        for (int r = y0i + 2; r < y1i - 1; ++r) {
          line[r * LANES] += d * s;
        }
        const float a2 = a1 + static_cast<float>(y1i - y0i - 3) * s;
        line[(y1i - 1) * LANES] += d * (1.0f - a2 - am);
      }
      line[(y1i)*LANES] += d * am;
      bottom = y1i;
    }
    touch(c - c_lo, top, bottom);
  }
}

void Rasterizer::touch(int k, int top, int bottom) noexcept
{
  // Each block starts with empty spans (lowest above highest), so there is nothing to test.
  spans_[k]      = 1;
  span_lo_[k][0] = std::min(span_lo_[k][0], top);
  span_hi_[k][0] = std::max(span_hi_[k][0], bottom);
}

namespace {

inline uint32_t mask_of(float sum)
{
  return static_cast<uint32_t>(std::min(std::fabs(sum), 1.0f) * 255.0f + 0.5f);
}

} // namespace

namespace {

// How a paint goes onto pixels at a given coverage. The translucent kind remembers its last
// result: it is laid over large areas of one colour.
template<bool Opaque>
struct Painter {
  const uint32_t* source; // the paint's share at each coverage
  const uint32_t* keep;   // what is left of the destination at each coverage
  uint32_t        solid;
  uint32_t        memo_dst = 0, memo_m = 256, memo_out = 0;

  uint32_t blend(uint32_t d, uint32_t m)
  {
    if constexpr (Opaque) {
      return source[m] + mul_un8x4(d, keep[m]);
    } else {
      if (d != memo_dst || m != memo_m) {
        memo_dst = d;
        memo_m   = m;
        memo_out = source[m] + mul_un8x4(d, keep[m]);
      }
      return memo_out;
    }
  }

  void put(uint32_t* px, uint32_t m)
  {
    if (Opaque && m == 255) {
      *px = solid;
    } else if (m != 0) {
      *px = blend(*px, m);
    }
  }

  // n pixels down a column at one coverage.
  void run(uint32_t* px, ptrdiff_t stride, int n, uint32_t m)
  {
    if (m == 0) {
      return;
    }
    if (Opaque && m == 255) {
      for (int i = 0; i < n; ++i, px += stride) {
        *px = solid;
      }
    } else {
      for (int i = 0; i < n; ++i, px += stride) {
        *px = blend(*px, m);
      }
    }
  }
};

} // namespace

// The rows from the first touched cell of columns k..k+n-1 to the last; bottom is -1 for none.
void Rasterizer::group_rows(int k, int n, int& top, int& bottom) const noexcept
{
  top    = INT_MAX;
  bottom = -1;
  for (int j = k; j < k + n; ++j) {
    for (int i = 0; i < spans_[j]; ++i) {
      top    = std::min(top, span_lo_[j][i]);
      bottom = std::max(bottom, span_hi_[j][i]);
    }
  }
}

#if defined(__SSE2__)
namespace {

// pixman's rounding multiply in each 16-bit lane (both factors at most 255).
inline __m128i mul_un8_16(__m128i x, __m128i y)
{
  // (t + (t >> 8)) >> 8 is the high half of t * 257.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(0x80));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// The paint over four neighbouring pixels, each at its own coverage (0..255 in 32-bit lanes):
// the same arithmetic as blend_pixel, and pixels at coverage 0 are left as they are.
template<bool Opaque>
inline void blend4(uint32_t* px, __m128i m, __m128i src16, __m128i alpha16)
{
  const __m128i zero = _mm_setzero_si128();
  const __m128i d    = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
  const __m128i m16  = _mm_packs_epi32(m, m);
  const __m128i mm   = _mm_unpacklo_epi16(m16, m16);
  const __m128i m_lo = _mm_unpacklo_epi32(mm, mm); // pixels 0 and 1, each in four lanes
  const __m128i m_hi = _mm_unpackhi_epi32(mm, mm);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i k_lo = _mm_sub_epi16(full, Opaque ? m_lo : mul_un8_16(alpha16, m_lo));
  const __m128i k_hi = _mm_sub_epi16(full, Opaque ? m_hi : mul_un8_16(alpha16, m_hi));
  const __m128i r_lo =
    _mm_add_epi16(mul_un8_16(src16, m_lo), mul_un8_16(_mm_unpacklo_epi8(d, zero), k_lo));
  const __m128i r_hi =
    _mm_add_epi16(mul_un8_16(src16, m_hi), mul_un8_16(_mm_unpackhi_epi8(d, zero), k_hi));
  const __m128i out  = _mm_and_si128(_mm_packus_epi16(r_lo, r_hi), _mm_set1_epi32(0x00ffffff));
  const __m128i keep = _mm_cmpeq_epi32(m, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(px),
                   _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out)));
}

} // namespace

// Four columns at once, row by row from the first touched cell of any of them to the last. The
// running sums and masks are those of the columns one by one; rows between spans cost a vector
// step instead of bookkeeping. With a baseline (`last_row` its last row, `base_row` the row it
// crosses, `base_cut` the share of that row below it), the area's body below the cells follows
// at the columns' final shares; a row of it that repeats the one above costs a compare.
template<bool HasBase>
void Rasterizer::composite_group(const PixelTarget& t, const Paint& paint, int c, int k,
                                 int base_row, float base_cut, int last_row) noexcept
{
  int top, bottom;
  group_rows(k, LANES, top, bottom);
  if (bottom < 0) {
    return;
  }
  // Rows lie a stride apart, too far for the processor to see the pattern and fetch ahead:
  // the rows AHEAD further down are asked for early (within the image only).
  constexpr int AHEAD      = 32;
  const int     fetch_last = height_ - 1 - AHEAD;
  auto          fetch      = [&](const uint32_t* row_px, int r) {
    if (r <= fetch_last) {
      _mm_prefetch(reinterpret_cast<const char*>(row_px + AHEAD * t.stride), _MM_HINT_T0);
    }
  };
  const __m128i src16 =
    _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(paint.pixel())), _mm_setzero_si128());
  const __m128i alpha16 = _mm_set1_epi16(static_cast<short>(paint.a));
  const __m128  sign    = _mm_set1_ps(-0.0f);
  const __m128  one     = _mm_set1_ps(1.0f);
  const __m128  scale   = _mm_set1_ps(255.0f);
  const __m128  half    = _mm_set1_ps(0.5f);
  const __m128i zero    = _mm_setzero_si128();
  const bool    opaque  = paint.a == 255;
  const __m128i solid   = _mm_set1_epi32(static_cast<int>(paint.pixel()));
  auto          mask    = [&](__m128 sum) {
    const __m128 cover = _mm_min_ps(_mm_andnot_ps(sign, sum), one);
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cover, scale), half));
  };
  auto blend = [&](uint32_t* px, __m128i m) {
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, zero)) == 0xffff) {
      return;
    }
    if (opaque) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, _mm_set1_epi32(255))) == 0xffff) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px), solid);
        return;
      }
      blend4<true>(px, m, src16, alpha16);
    } else {
      blend4<false>(px, m, src16, alpha16);
    }
  };

  // The columns' whole shares, for the baseline's row.
  __m128 cut = _mm_setzero_ps();
  if constexpr (HasBase) {
    const float* cell = cells(k) + static_cast<ptrdiff_t>(top) * LANES;
    for (int r = top; r <= bottom; ++r, cell += LANES) {
      cut = _mm_add_ps(cut, _mm_loadu_ps(cell));
    }
    cut = _mm_mul_ps(cut, _mm_set1_ps(base_cut));
  }

  const int last = std::min(bottom, last_row);
  float*    cell = cells(k) + static_cast<ptrdiff_t>(top) * LANES;
  uint32_t* px   = t.data + static_cast<ptrdiff_t>(top) * t.stride + c;
  __m128    sum  = _mm_setzero_ps();
  for (int r = top; r <= bottom; ++r, cell += LANES, px += t.stride) {
    fetch(px, r);
    sum = _mm_add_ps(sum, _mm_loadu_ps(cell));
    _mm_storeu_ps(cell, _mm_setzero_ps());
    if (r <= last) {
      blend(px, mask(HasBase && r == base_row ? _mm_sub_ps(sum, cut) : sum));
    }
  }
  if constexpr (HasBase) {
    const __m128i m    = mask(sum);
    __m128i       seen = zero, made = zero; // the last row blended: before, after
    bool          have = false;
    for (int r = bottom + 1; r <= last_row; ++r, px += t.stride) {
      fetch(px, r);
      if (r == base_row) {
        blend(px, mask(_mm_sub_ps(sum, cut)));
        continue;
      }
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
      if (have && _mm_movemask_epi8(_mm_cmpeq_epi32(d, seen)) == 0xffff) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px), made);
        continue;
      }
      blend(px, m);
      seen = d;
      have = true;
      made = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
    }
  }
}
#endif

void Rasterizer::composite(const PixelTarget& t, const Paint& paint, int c_lo, int c_hi,
                           double base) noexcept
{
  const bool has_base = !std::isnan(base);
  if (paint.a == 255) {
    has_base ? composite_with<true, true>(t, paint, c_lo, c_hi, base)
             : composite_with<true, false>(t, paint, c_lo, c_hi, base);
  } else {
    has_base ? composite_with<false, true>(t, paint, c_lo, c_hi, base)
             : composite_with<false, false>(t, paint, c_lo, c_hi, base);
  }
}

// The paint at each coverage, for the columns composited one by one.
void Rasterizer::make_tables(const Paint& paint) noexcept
{
  for (uint32_t m = 0; m < 256; ++m) {
    source_[m] = mul_un8x4(paint.pixel(), m);
    keep_[m]   = 255 - mul_un8(paint.a, m);
  }
  tables_made_ = true;
}

// Down each column: the running sum of the cells is the share of each pixel inside the outline.
// With a baseline, the area is what lies below the outline and above the baseline: the share
// below the baseline (the column's whole share; in the baseline's row, only its part) comes off.
template<bool Opaque, bool HasBase>
void Rasterizer::composite_with(const PixelTarget& t, const Paint& paint, int c_lo, int c_hi,
                                double base) noexcept
{
  constexpr bool has_base = HasBase;
  const int      base_row = has_base ? static_cast<int>(base) : INT_MAX;
  const float    base_cut = has_base ? 1.0f - static_cast<float>(base - base_row) : 0.0f;
  const int      last_row =
    has_base ? std::min(static_cast<int>(std::ceil(base)) - 1, height_ - 1) : height_ - 1;
  const ptrdiff_t stride = t.stride;
  Painter<Opaque> painter{ source_, keep_, paint.pixel() };

  for (int c = c_lo; c < c_hi; ++c) {
    const int k = c - c_lo;
    if (wide_ && k % WIDE == 0 && c + WIDE <= c_hi) {
      composite_wide<HasBase>(t, paint, c, k, base_row, base_cut, last_row);
      c += WIDE - 1;
      continue;
    }
#if defined(__SSE2__)
    if (k % LANES == 0 && c + LANES <= c_hi) {
      composite_group<HasBase>(t, paint, c, k, base_row, base_cut, last_row);
      c += LANES - 1;
      continue;
    }
#endif
    const int n = spans_[k];
    if (n == 0) {
      continue;
    }
    if (!tables_made_) { // only columns left over from the vector groups come here
      make_tables(paint);
    }
    int* lo = span_lo_[k];
    int* hi = span_hi_[k];
    for (int i = 1; i < n; ++i) { // a handful: insertion sort by start
      for (int j = i; j > 0 && lo[j] < lo[j - 1]; --j) {
        std::swap(lo[j], lo[j - 1]);
        std::swap(hi[j], hi[j - 1]);
      }
    }
    float* line  = cells(k);
    float  total = 0.0f; // the column's share inside the outline's extent
    if constexpr (HasBase) {
      for (int i = 0; i < n; ++i) {
        for (int r = lo[i]; r <= hi[i]; ++r) {
          total += line[r * LANES];
        }
      }
    }
    // Rows from..to (clipped) at the share `sum`; the baseline's row at its own.
    auto held = [&](int from, int to, float sum) {
      to = std::min(to, last_row);
      if (from > to) {
        return;
      }
      uint32_t* px = t.data + from * stride + c;
      if (from <= base_row && base_row <= to) {
        painter.run(px, stride, base_row - from, mask_of(sum));
        painter.run(px + (base_row - from) * stride, stride, to - base_row + 1,
                    mask_of(sum - total * base_cut));
      } else {
        painter.run(px, stride, to - from + 1, mask_of(sum));
      }
    };

    float sum  = 0.0f;
    int   next = lo[0]; // first row not yet drawn; nothing above the first span
    for (int i = 0; i < n; ++i) {
      const int from = std::max(lo[i], next);
      if (from > next) { // between spans the share holds
        held(next, from - 1, sum);
      }
      const int to   = hi[i];
      const int last = std::min(to, last_row);
      uint32_t* px   = t.data + from * stride + c;
      int       r    = from;
      for (; r <= last; ++r, px += stride) {
        sum += line[r * LANES];
        line[r * LANES] = 0.0f;
        painter.put(px, mask_of(HasBase && r == base_row ? sum - total * base_cut : sum));
      }
      for (; r <= to; ++r) { // below the baseline or the image: only the running sum
        sum += line[r * LANES];
        line[r * LANES] = 0.0f;
      }
      next = std::max(next, to + 1);
    }
    if constexpr (HasBase) { // the area's body, down to the baseline
      held(next, last_row, sum);
    }
  }
}

} // namespace kelvorande
