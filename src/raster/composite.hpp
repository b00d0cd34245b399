// SPDX-License-Identifier: ISC
// The compositors: they turn a block's accumulated cells into pixels, column by column, in three
// widths that give the very same pixels: one column (composite_scalar.cpp), four (SSE2,
// composite_sse2.cpp) and eight (AVX2, chosen at run time, composite_avx2.cpp).
#pragma once

#include "raster/pixels.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kelvorande {

// Columns of cells are interleaved in groups of CELL_LANES, so that a row of a group is one
// 128-bit vector.
inline constexpr int CELL_LANES = 4;

// A block's accumulated cells: rows cells per column, and per column the first and last row
// its edges touched (top above bottom for none). Between those the coverage does not change.
struct BlockCells {
  float*     acc;
  int        rows;
  const int* top;
  const int* bottom;

  // Column k's first cell; its cell of row r is CELL_LANES floats further on per row.
  float* column(int k) const
  {
    const auto c = static_cast<unsigned>(k); // never negative: a column of the block
    return acc + (static_cast<ptrdiff_t>(c / CELL_LANES) * rows * CELL_LANES + c % CELL_LANES);
  }

  // The rows from the first touched cell of columns k..k+n-1 to the last; bottom is -1 for none.
  void rows_of(int k, int n, int& first, int& last) const noexcept
  {
    first = INT_MAX;
    last  = -1;
    for (int j = k; j < k + n; ++j) {
      first = top[j] < first ? top[j] : first;
      last  = bottom[j] > last ? bottom[j] : last;
    }
  }
};

// How far down the coverage is painted. Without a baseline every row of the image may be; with
// one, the area below the outline reaches down to it: `row` is the row it crosses (INT_MAX
// without a baseline), `cut` the share of that row below it, and `last_row` the last row painted.
struct Baseline {
  bool  on;
  int   row;
  float cut;
  int   last_row;
};

// The paint under each coverage for the one-column compositor: the source's share and what is
// left of the destination. Made on first use in a fill: only columns left over from the vector
// groups need it.
struct CoverageTables {
  uint32_t source[256], keep[256];
  bool     made = false;
};

// The coverage of column c (block column k), and of the four or eight columns from there. Each
// clears the cells it reads. composite_four is built with SSE2 only, and called only where
// four_columns_available() holds.
void composite_column(const PixelTarget& t, const Paint& paint, const BlockCells& cells, int c,
                      int k, const Baseline& base, CoverageTables& tables) noexcept;
void composite_four(const PixelTarget& t, const Paint& paint, const BlockCells& cells, int c, int k,
                    const Baseline& base) noexcept;
void composite_eight(const PixelTarget& t, const Paint& paint, const BlockCells& cells, int c,
                     int k, const Baseline& base) noexcept;

// Whether the four-column compositor is built. It takes SSE2, which is known when compiling:
// every processor the build's target covers has it or none does.
inline constexpr bool four_columns_available() noexcept
{
#if defined(__SSE2__)
  return true;
#else
  return false;
#endif
}

// Whether the eight-column compositor is built and this processor can run it.
bool eight_columns_available() noexcept;

// Rows lie a stride apart, too far for the processor to see the pattern and fetch ahead: the
// vector compositors ask for the row this far down early (within the image only).
inline constexpr int FETCH_AHEAD = 32;

// Coverage 0..255 from a column's running sum: its magnitude, at most 1.
inline uint32_t mask_of(float sum) noexcept
{
  return static_cast<uint32_t>(std::min(std::fabs(sum), 1.0f) * 255.0f + 0.5f);
}

} // namespace kelvorande
