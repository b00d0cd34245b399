// SPDX-License-Identifier: ISC
// Polygon rasterizer: closed outlines are added edge by edge (in device pixels), then filled at
// once with the exact share of each pixel inside them (raster.cpp tells how).
#pragma once

#include "raster/composite.hpp"
#include "raster/pixels.hpp"

#include <memory>

namespace kelvorande {

// Outlines that overlap with the same orientation still count once inside; an outline of the
// opposite orientation cuts a hole. All memory is taken when it is made.
class Rasterizer {
public:
  // Edges held at once, between two fills.
  static constexpr int CAPACITY = 8192;

  Rasterizer(int width, int height) noexcept;
  bool ok() const { return acc_ != nullptr; }

  // Whether this processor's 256-bit vectors composite the coverage; true by default where they
  // can. Both ways give the same pixels; the switch lets that be checked.
  static bool wide_vectors_available() noexcept { return eight_columns_available(); }
  void        use_wide_vectors(bool on) noexcept { wide_ = on && wide_vectors_available(); }

  void add_edge(double x0, double y0, double x1, double y1) noexcept;
  // How many more edges this fill can take.
  int  edges_left() const { return CAPACITY - count_; }
  void fill(const PixelTarget& t, const Paint& paint) noexcept;

  // An area between an open polyline and a horizontal baseline below it (device y `base`):
  // only the polyline is added, left to right; the area reaches down to the baseline.
  void fill_to_baseline(const PixelTarget& t, const Paint& paint, double base) noexcept;

  // Whether an edge ever came past CAPACITY: it was left out of its fill (a debug build stops at
  // it), so that fill is wrong.
  bool dropped_edges() const { return dropped_; }

private:
  struct Edge {
    float x0, y0, x1, y1;
    int   c0, c1; // first and last column touched
  };
  static constexpr int BLOCK = 64; // columns accumulated together
  static constexpr int WIDE  = 2 * CELL_LANES;

  float*     cells(int k) const { return block().column(k); }
  BlockCells block() const { return BlockCells{ acc_.get(), rows_, top_, bottom_ }; }

  void run(const PixelTarget& t, const Paint& paint, double base) noexcept;
  void accumulate(const Edge& e, int c_lo, int c_hi) noexcept;
  void composite(const PixelTarget& t, const Paint& paint, int c_lo, int c_hi,
                 const Baseline& base) noexcept;

  int                      width_, height_, rows_, blocks_;
  int                      count_   = 0;
  bool                     wide_    = false; // composite_eight may be used
  bool                     dropped_ = false;
  std::unique_ptr<Edge[]>  edges_;
  std::unique_ptr<int[]>   order_, active_, block_first_;
  std::unique_ptr<float[]> acc_; // BLOCK columns of rows_ cells, in groups of CELL_LANES
  CoverageTables           tables_;
  // Per column of the block, the first and last row of cells that edges touched.
  int top_[BLOCK], bottom_[BLOCK];
};

} // namespace kelvorande
