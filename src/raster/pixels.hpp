// SPDX-License-Identifier: ISC
// The image's pixels and how a colour is blended into them: the device target, pixman's OVER,
// and runs, rectangles and rectangular rings with the exact share of each pixel that they cover.
//
// Blending follows cairo's own rounding (a premultiplied 8-bit source, pixman's OVER with an 8-bit
// mask), so a pixel covered whole is bit for bit what cairo draws.
#pragma once

#include <cstddef>
#include <cstdint>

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

// A source colour as cairo composites it: premultiplied 8-bit channels.
struct Paint {
  uint32_t r, g, b, a;
  uint32_t pixel() const { return (r << 16) | (g << 8) | b; }
};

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

// n pixels of one value from p on. Long runs may be streamed past the cache: call
// finish_streamed_stores before anything else reads the pixels.
void fill_span(uint32_t* p, int n, uint32_t value) noexcept;

// Orders the streamed stores of fill_span before every later store and read.
void finish_streamed_stores() noexcept;

// Has the processor look up the pages of rows `from` to `to` (within the image) without waiting.
// Between frames the thread sleeps, and the address translations of the image are gone when it
// wakes: a pass over the image that meets each page cold waits for every lookup in turn. Asked
// for some rows ahead of a pass, the lookups run alongside it (docs/performance.md has the
// figures).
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

} // namespace kelvorande
