// SPDX-License-Identifier: ISC
// Scan conversion by exact area, the accumulation rasterizer turned on its side: our outlines
// (traces 600 samples long, circles, strokes) are long in x, so the work runs down columns.
//
// Blocks: the image is cut into blocks of BLOCK columns. Edges are sorted by the block of their
// first column and each block is done in turn with the edges that reach into it, so the cells
// of only one block are held at once.
//
// Column cells: each edge adds, to the cells of each column it crosses, its signed share of the
// area of each row (the direction it runs in x gives the sign). Down a column the running sum of
// the cells is then the share of each pixel inside the outline. Only the rows between the first
// and last touched cell of a column are stepped through; above them the sum is 0, and below them
// it holds.
//
// Lanes: the columns' cells are interleaved in groups of CELL_LANES, so that one row of four (or
// two groups, eight) neighbouring columns is one vector: the compositors run down four or eight
// columns at once with the very arithmetic of one column.
//
// Baseline mode (fill_to_baseline): only an open polyline is added, left to right, and the area
// is that between it and a horizontal baseline below. Below the touched cells the column's whole
// share continues down to the baseline; the share below the baseline comes off in the row it
// crosses, and no row below it is painted.
//
// Coverage rule: a pixel's coverage is the magnitude of its running sum, at most 1, as an 8-bit
// mask (rounded); outlines of the same orientation that overlap still count once, and one of the
// opposite orientation cuts a hole. The paint goes over the pixel with that mask as cairo's own
// compositing rounds it (pixels.hpp).
#include "raster/raster.hpp"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <limits>
#include <new>

namespace kelvorande {

namespace {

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

} // namespace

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
  if (!(x0 != x1) || std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1)) {
    return;
  }
  if (count_ == CAPACITY) {
    assert(false && "more edges than the rasterizer holds");
    dropped_ = true;
    return;
  }
  Edge& e = edges_.get()[count_++];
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

void Rasterizer::run(const PixelTarget& t, const Paint& paint, double base_y) noexcept
{
  if (count_ == 0 || !ok()) {
    count_ = 0;
    return;
  }
  tables_.made = false;
  // Plain pointers: the loops below index with int.
  const Edge* const edges        = edges_.get();
  int* const        order        = order_.get();
  int* const        active_edges = active_.get();
  // Edges sorted by the block of their first column (counting sort).
  int* first  = block_first_.get();
  int* cursor = first + blocks_ + 1;
  std::fill(first, first + blocks_ + 1, 0);
  int last_block = 0;
  for (int i = 0; i < count_; ++i) {
    ++first[edges[i].c0 / BLOCK + 1];
    last_block = std::max(last_block, edges[i].c1 / BLOCK);
  }
  for (int b = 0; b < blocks_; ++b) {
    first[b + 1] += first[b];
  }
  std::copy(first, first + blocks_, cursor);
  for (int i = 0; i < count_; ++i) {
    order[cursor[edges[i].c0 / BLOCK]++] = i;
  }

  Baseline base{ false, INT_MAX, 0.0f, height_ - 1 };
  if (!std::isnan(base_y)) {
    base.on       = true;
    base.row      = static_cast<int>(base_y);
    base.cut      = 1.0f - static_cast<float>(base_y - base.row);
    base.last_row = std::min(static_cast<int>(std::ceil(base_y)) - 1, height_ - 1);
  }

  int active = 0;
  for (int b = edges[order[0]].c0 / BLOCK; b <= last_block; ++b) {
    for (int k = first[b]; k < first[b + 1]; ++k) {
      active_edges[active++] = order[k];
    }
    if (active == 0) {
      continue;
    }
    const int c_lo = b * BLOCK;
    const int c_hi = std::min(c_lo + BLOCK, width_);
    std::fill(top_, top_ + BLOCK, INT_MAX); // empty: the first row below the last
    std::fill(bottom_, bottom_ + BLOCK, -1);
    for (int k = 0; k < active; ++k) {
      accumulate(edges[active_edges[k]], c_lo, c_hi);
    }
    composite(t, paint, c_lo, c_hi, base);
    int kept = 0;
    for (int k = 0; k < active; ++k) {
      if (edges[active_edges[k]].c1 >= c_hi) {
        active_edges[kept++] = active_edges[k];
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
      line[(y0i)*CELL_LANES] += d - d * ymf;
      line[(y0i + 1) * CELL_LANES] += d * ymf;
      bottom = y0i + 1;
    } else {
      const float s   = 1.0f / (y1 - y0);
      const float y0r = y0 - y0f;
      const float a0  = 0.5f * s * (1.0f - y0r) * (1.0f - y0r);
      const float y1r = y1 - static_cast<float>(y1i) + 1.0f;
      const float am  = 0.5f * s * y1r * y1r;
      line[(y0i)*CELL_LANES] += d * a0;
      if (y1i == y0i + 2) {
        line[(y0i + 1) * CELL_LANES] += d * (1.0f - a0 - am);
      } else {
        const float a1 = s * (1.5f - y0r);
        line[(y0i + 1) * CELL_LANES] += d * (a1 - a0);
        for (int r = y0i + 2; r < y1i - 1; ++r) {
          line[r * CELL_LANES] += d * s;
        }
        const float a2 = a1 + static_cast<float>(y1i - y0i - 3) * s;
        line[(y1i - 1) * CELL_LANES] += d * (1.0f - a2 - am);
      }
      line[(y1i)*CELL_LANES] += d * am;
      bottom = y1i;
    }
    const int k = c - c_lo;
    top_[k]     = std::min(top_[k], top);
    bottom_[k]  = std::max(bottom_[k], bottom);
  }
}

// Each column group goes to the widest compositor that takes it; the columns left at the block's
// right end go one by one.
void Rasterizer::composite(const PixelTarget& t, const Paint& paint, int c_lo, int c_hi,
                           const Baseline& base) noexcept
{
  const BlockCells cells = block();
  for (int c = c_lo; c < c_hi; ++c) {
    const int k = c - c_lo;
    if (wide_ && k % WIDE == 0 && c + WIDE <= c_hi) {
      composite_eight(t, paint, cells, c, k, base);
      c += WIDE - 1;
      continue;
    }
    if constexpr (four_columns_available()) {
      if (k % CELL_LANES == 0 && c + CELL_LANES <= c_hi) {
        composite_four(t, paint, cells, c, k, base);
        c += CELL_LANES - 1;
        continue;
      }
    }
    composite_column(t, paint, cells, c, k, base, tables_);
  }
}

} // namespace kelvorande
