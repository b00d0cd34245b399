// SPDX-License-Identifier: ISC
// One column at a time: for the columns left over from the vector groups, and for builds without
// vectors. The same arithmetic as the vector compositors, pixel for pixel.
#include "raster/composite.hpp"

#include <algorithm>

namespace kelvorande {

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

void make_tables(const Paint& paint, CoverageTables& tables) noexcept
{
  for (uint32_t m = 0; m < 256; ++m) {
    tables.source[m] = mul_un8x4(paint.pixel(), m);
    tables.keep[m]   = 255 - mul_un8(paint.a, m);
  }
  tables.made = true;
}

// Down the column: the running sum of the cells is the share of each pixel inside the outline.
// With a baseline, the area is what lies below the outline and above the baseline: the share
// below the baseline (the column's whole share; in the baseline's row, only its part) comes off,
// and below the touched cells the area's body follows at the column's final share. Only for a
// column with touched cells.
template<bool Opaque>
void composite_with(const PixelTarget& t, const Paint& paint, const BlockCells& cells, int c, int k,
                    const Baseline& base, const CoverageTables& tables) noexcept
{
  const int       top = cells.top[k], bottom = cells.bottom[k];
  const ptrdiff_t stride   = t.stride;
  const int       last_row = base.last_row, base_row = base.row;
  Painter<Opaque> painter{ tables.source, tables.keep, paint.pixel() };
  float*          line  = cells.column(k);
  float           total = 0.0f; // the column's share inside the outline's extent
  if (base.on) {
    for (int r = top; r <= bottom; ++r) {
      total += line[r * CELL_LANES];
    }
  }

  float     sum  = 0.0f;
  const int last = std::min(bottom, last_row);
  uint32_t* px   = t.data + top * stride + c;
  int       r    = top;
  for (; r <= last; ++r, px += stride) {
    sum += line[r * CELL_LANES];
    line[r * CELL_LANES] = 0.0f;
    painter.put(px, mask_of(r == base_row ? sum - total * base.cut : sum));
  }
  for (; r <= bottom; ++r) { // below the baseline or the image: only the running sum
    sum += line[r * CELL_LANES];
    line[r * CELL_LANES] = 0.0f;
  }
  if (!base.on) {
    return;
  }
  // The area's body, down to the baseline; the baseline's row at its own share.
  const int from = bottom + 1;
  if (from > last_row) {
    return;
  }
  px = t.data + from * stride + c;
  if (from <= base_row && base_row <= last_row) {
    painter.run(px, stride, base_row - from, mask_of(sum));
    painter.run(px + (base_row - from) * stride, stride, last_row - base_row + 1,
                mask_of(sum - total * base.cut));
  } else {
    painter.run(px, stride, last_row - from + 1, mask_of(sum));
  }
}

} // namespace

void composite_column(const PixelTarget& t, const Paint& paint, const BlockCells& cells, int c,
                      int k, const Baseline& base, CoverageTables& tables) noexcept
{
  if (cells.bottom[k] < 0) {
    return;
  }
  if (!tables.made) {
    make_tables(paint, tables);
  }
  paint.a == 255 ? composite_with<true>(t, paint, cells, c, k, base, tables)
                 : composite_with<false>(t, paint, cells, c, k, base, tables);
}

} // namespace kelvorande
