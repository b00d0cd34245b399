// SPDX-License-Identifier: ISC
// Outlines for the rasterizer, in device pixels: a stroked polyline as cairo strokes it by
// default (butt caps, mitred joins with a miter limit of 10, bevelled beyond), and circles.
#pragma once

#include "raster/point.hpp"
#include "raster/raster.hpp"

#include <span>

namespace kelvorande {

// Per-joint working space of a stroke: one for each point of the polyline.
struct StrokeJoint {
  double dir_x, dir_y, len; // the unit direction and length of the segment that starts here
  double mx, my; // offset direction shared by both sides at the joint, per unit of half-width
  double end_a, start_b; // where the inner sides' crossing lies along the two segments
  int    outer;          // +1: the outer side of the turn is the upper (left-hand) side
  bool   miter;          // the outer side is mitred rather than bevelled
  bool   crossing;       // the inner side turns at the crossing of the two offset lines
};

// The outline of points[0..n) stroked `half_width` either side. Consecutive equal points are
// skipped. A polyline with more points than `joints` has room for adds nothing.
void add_polyline_stroke(Rasterizer& r, const Point* points, int n, double half_width,
                         std::span<StrokeJoint> joints) noexcept;

// The open polyline points[0..n) as it is, for the upper side of an area down to a baseline
// (Rasterizer::fill_to_baseline). One that would take more edges than the rasterizer has left
// adds nothing.
void add_open_polyline(Rasterizer& r, const Point* points, int n) noexcept;

// A circle as a polygon within a tenth of a pixel of it; `hole` gives it the opposite
// orientation, so that inside a larger circle it cuts a hole.
void add_circle(Rasterizer& r, double cx, double cy, double radius, bool hole) noexcept;

} // namespace kelvorande
