// Drawing straight into the RGB24 image between cairo calls: solid and translucent paints,
// anti-aliased rectangles and rings, and a polygon rasterizer with exact area coverage.
//
// Colours and blending follow cairo's own rounding (16-bit colour, premultiplied 8-bit source,
// pixman's OVER with an 8-bit mask), so a pixel covered whole is bit for bit what cairo draws.
#pragma once

#include "render/canvas.hpp"

#include <cairo.h>
#include <cstdint>
#include <memory>

namespace kelvorande {

// The image's pixels in device units.
struct PixelTarget {
  uint32_t* data   = nullptr;
  int       stride = 0; // in pixels
  int       width  = 0;
  int       height = 0;
  double    scale  = 1.0; // device pixels per logical unit

  uint32_t* row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
};

// Direct access to the target of a cairo context that is scaled by the UI scale alone: cairo's
// pending drawing is finished first (and, for an image shared with the X server, the server's
// reading of the last frame), and cairo is told of the change at the end.
class DirectPixels {
public:
  explicit DirectPixels(cairo_t* cr) noexcept;
  ~DirectPixels();
  DirectPixels(const DirectPixels&)            = delete;
  DirectPixels& operator=(const DirectPixels&) = delete;

  bool               ok() const { return target_.data != nullptr; }
  const PixelTarget& target() const { return target_; }

private:
  cairo_surface_t* surface_ = nullptr;
  PixelTarget      target_;
};

// A source colour as cairo composites it: premultiplied 8-bit channels.
struct Paint {
  uint32_t r, g, b, a;
  uint32_t pixel() const { return (r << 16) | (g << 8) | b; }
};
Paint paint_of(Rgb colour, double alpha = 1.0) noexcept;

// pixman's rounding multiply of two 8-bit values.
inline uint32_t mul_un8(uint32_t a, uint32_t b) noexcept
{
  const uint32_t t = a * b + 0x80;
  return (t + (t >> 8)) >> 8;
}

// Each 8-bit channel of x times a / 255, rounded as pixman rounds (red and blue in one multiply).
inline uint32_t mul_un8x4(uint32_t x, uint32_t a) noexcept
{
  // The three channels in 16-bit lanes of one 64-bit word (blue, red, and green at bit 32):
  // one multiply for all, and no lane can carry into the next.
  constexpr uint64_t LANES = 0x000000ff00ff00ffull;
  uint64_t           t =
    ((x & 0xff00ffull) | (static_cast<uint64_t>(x & 0xff00u) << 24)) * a + 0x0000008000800080ull;
  t = ((t + ((t >> 8) & LANES)) >> 8) & LANES;
  return static_cast<uint32_t>(t & 0xff00ffu) | static_cast<uint32_t>((t >> 24) & 0xff00u);
}

// `paint` over the pixel with coverage m (0..255): (source IN mask) OVER destination. The sum
// never carries: the source is premultiplied, so each channel stays within 255.
inline uint32_t blend_pixel(uint32_t dst, const Paint& p, uint32_t m) noexcept
{
  const uint32_t inv = 255 - mul_un8(p.a, m);
  return mul_un8x4(p.pixel(), m) + mul_un8x4(dst, inv);
}

// n pixels of one value from p on.
void fill_span(uint32_t* p, int n, uint32_t value) noexcept;

// Has the processor look up the pages of rows `from` to `to` (within the image) without waiting.
// Between frames the thread sleeps, and the address translations of the image are gone when it
// wakes: a pass over the image that meets each page cold waits for every lookup in turn, which
// made the frame's first pass over the image take half as long again. Asked for some rows ahead
// of a pass, the lookups run alongside it.
void prefetch_rows(const PixelTarget& t, int from, int to) noexcept;

// How many rows ahead of a pass prefetch_rows should be asked for.
int prefetch_distance(const PixelTarget& t) noexcept;

// Axis-aligned rectangle from (x0, y0) to (x1, y1) in device pixels, edges anti-aliased by the
// share of each pixel that they cover.
void fill_rect(const PixelTarget& t, double x0, double y0, double x1, double y1,
               const Paint& paint) noexcept;

// The ring between an outer rectangle and an inner one inside it (a stroked rectangle).
void fill_ring(const PixelTarget& t, const double outer[4], const double inner[4],
               const Paint& paint) noexcept;

// Polygon rasterizer: closed outlines are added edge by edge (in device pixels), then filled
// at once with the exact share of each pixel inside them. Outlines that overlap with the same
// orientation still count once inside; an outline of the opposite orientation cuts a hole.
// All memory is taken when it is made.
class Rasterizer {
public:
  Rasterizer(int width, int height) noexcept;
  bool ok() const { return acc_ != nullptr; }

  // Whether this processor's 256-bit vectors composite the coverage; true by default where they
  // can. Both ways give the same pixels; the switch lets that be checked.
  static bool wide_vectors_available() noexcept;
  void        use_wide_vectors(bool on) noexcept { wide_ = on && wide_vectors_available(); }

  void add_edge(double x0, double y0, double x1, double y1) noexcept;
  void fill(const PixelTarget& t, const Paint& paint) noexcept;

  // An area between an open polyline and a horizontal baseline below it (device y `base`):
  // only the polyline is added, left to right; the area reaches down to the baseline.
  void fill_to_baseline(const PixelTarget& t, const Paint& paint, double base) noexcept;

private:
  struct Edge {
    float x0, y0, x1, y1;
    int   c0, c1; // first and last column touched
  };
  static constexpr int BLOCK    = 64; // columns accumulated together
  static constexpr int CAPACITY = 8192;

  // The rows of touched cells kept per column: one span from the first to the last. Between
  // cells the running sum holds, and stepping over it costs less than keeping gaps apart.
  static constexpr int SPANS = 1;
  // Columns are interleaved in groups of LANES, so that a row of a group is one vector.
  static constexpr int LANES = 4;

  // Column k's first cell; its cell of row r is LANES floats further on per row.
  float* cells(int k) const
  {
    const auto column = static_cast<unsigned>(k); // never negative: a column of the block
    return acc_.get() + (static_cast<ptrdiff_t>(column / LANES) * rows_ * LANES + column % LANES);
  }

  void run(const PixelTarget& t, const Paint& paint, double base) noexcept;
  void accumulate(const Edge& e, int c_lo, int c_hi) noexcept;
  void touch(int k, int top, int bottom) noexcept;
  void composite(const PixelTarget& t, const Paint& paint, int c_lo, int c_hi,
                 double base) noexcept;
  template<bool HasBase>
  void composite_group(const PixelTarget& t, const Paint& paint, int c, int k, int base_row,
                       float base_cut, int last_row) noexcept;
  // The same for WIDE columns at once, on processors with 256-bit vectors (raster_wide.cpp).
  static constexpr int WIDE = 8;
  template<bool HasBase>
  void composite_wide(const PixelTarget& t, const Paint& paint, int c, int k, int base_row,
                      float base_cut, int last_row) noexcept;
  void group_rows(int k, int n, int& top, int& bottom) const noexcept;
  void make_tables(const Paint& paint) noexcept;
  template<bool Opaque, bool HasBase>
  void composite_with(const PixelTarget& t, const Paint& paint, int c_lo, int c_hi,
                      double base) noexcept;

  int                      width_, height_, rows_, blocks_;
  int                      count_       = 0;
  bool                     wide_        = false; // composite_wide may be used
  bool                     tables_made_ = false; // source_ and keep_ hold this run's paint
  std::unique_ptr<Edge[]>  edges_;
  std::unique_ptr<int[]>   order_, active_, block_first_;
  std::unique_ptr<float[]> acc_; // BLOCK columns of rows_ cells, column after column
  // The paint under each coverage: the source's share, and what is left of the destination.
  uint32_t source_[256], keep_[256];
  // Per column of the block, the spans of rows whose cells edges have touched; between them the
  // coverage does not change.
  int span_lo_[BLOCK][SPANS], span_hi_[BLOCK][SPANS], spans_[BLOCK];
};

} // namespace kelvorande
