// SPDX-License-Identifier: ISC
#include "raster/outline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvorande {

namespace {

constexpr double MITER_LIMIT = 10.0; // cairo's default
constexpr int    WATCH_EDGES = 24;   // how far on a loop behind a sharp turn may close
// Two edges whose cross product is smaller than this are parallel and never cross.
constexpr double PARALLEL = 1e-12;
// A crossing this close to either edge's end, as a share of the edge, is where two edges meet
// end to end: no crossing.
constexpr double AT_AN_END = 1e-9;
// Where 1 plus the cosine of a turn is this small, the path doubles back on itself: the inner
// offset lines run parallel and have no crossing to turn at.
constexpr double DOUBLING_BACK = 1e-9;

struct Dir {
  double x, y, len;
};

Dir direction(const Point& a, const Point& b)
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  return Dir{ dx / len, dy / len, len };
}

// Offset of `p` by `k` along the upper normal (dy, -dx) of direction d.
Point offset(const Point& p, const Dir& d, double k)
{
  return Point{ p.x + k * d.y, p.y - k * d.x };
}

// Where the two segments (a, b) and (c, d) cross inside both, strictly.
bool crossing(const Point& a, const Point& b, const Point& c, const Point& d, Point* at)
{
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  if (std::fabs(den) < PARALLEL) {
    return false;
  }
  const double qx = c.x - a.x, qy = c.y - a.y;
  const double t = (qx * sy - qy * sx) / den;
  const double u = (qx * ry - qy * rx) / den;
  if (t <= AT_AN_END || t >= 1.0 - AT_AN_END || u <= AT_AN_END || u >= 1.0 - AT_AN_END) {
    return false;
  }
  *at = Point{ a.x + t * rx, a.y + t * ry };
  return true;
}

// Walks one side's boundary and hands its edges to the rasterizer; the lower side runs
// backwards, so that both sides and the caps make one closed outline. Behind a sharp turn the
// inner side's offset lines can run back over themselves for several segments: there the walker
// cuts the loop off where the boundary crosses itself, so the outline stays the edge of what
// the stroke covers.
class SideWalker {
public:
  SideWalker(Rasterizer& r, bool forward, const Point& start)
    : r_(r)
    , forward_(forward)
  {
    pts_[0] = start;
    n_      = 1;
    extent(0);
  }

  // Test the next `count` edges for loops.
  void watch(int count) { watch_ = std::max(watch_, count); }

  void to(Point q)
  {
    if (watch_ > 0) {
      --watch_;
      // Cut at each crossing of the new edge with a recent earlier one (never the one just
      // before, which shares its start).
      const int oldest = std::max(0, n_ - 1 - LOOP_REACH);
      for (int k = n_ - 3; k >= oldest; --k) {
        const Point& a = pts_[n_ - 1];
        if (x_max_[k + 1] < std::min(a.x, q.x) || x_min_[k + 1] > std::max(a.x, q.x)) {
          break; // this edge and all earlier ones lie beside the new one
        }
        const Point& c0 = pts_[k];
        const Point& c1 = pts_[k + 1];
        if (std::max(c0.x, c1.x) < std::min(a.x, q.x) ||
            std::min(c0.x, c1.x) > std::max(a.x, q.x) ||
            std::max(c0.y, c1.y) < std::min(a.y, q.y) ||
            std::min(c0.y, c1.y) > std::max(a.y, q.y)) {
          continue;
        }
        Point at;
        if (crossing(a, q, c0, c1, &at)) {
          n_          = k + 2;
          pts_[k + 1] = at;
          extent(k + 1);
          k = n_ - 2; // the loop's edges are gone; test the rest of the new edge again
        }
      }
    }
    if (n_ == CAPACITY) {
      // The oldest half is final.
      const int keep = CAPACITY / 2;
      for (int k = 0; k < n_ - keep; ++k) {
        emit(pts_[k], pts_[k + 1]);
      }
      std::copy(pts_ + n_ - keep, pts_ + n_, pts_);
      n_ = keep;
      for (int k = 0; k < n_; ++k) {
        extent(k);
      }
    }
    pts_[n_] = q;
    extent(n_++);
  }

  void finish()
  {
    for (int k = 0; k + 1 < n_; ++k) {
      emit(pts_[k], pts_[k + 1]);
    }
    n_ = 0;
  }

private:
  static constexpr int CAPACITY   = 64;
  static constexpr int LOOP_REACH = 32; // edges back that a loop may close on

  void emit(const Point& a, const Point& b)
  {
    if (forward_) {
      r_.add_edge(a.x, a.y, b.x, b.y);
    } else {
      r_.add_edge(b.x, b.y, a.x, a.y);
    }
  }

  // The x extent of the points up to k, which lets the loop test stop early.
  void extent(int k)
  {
    x_min_[k] = k > 0 ? std::min(x_min_[k - 1], pts_[k].x) : pts_[k].x;
    x_max_[k] = k > 0 ? std::max(x_max_[k - 1], pts_[k].x) : pts_[k].x;
  }

  Rasterizer& r_;
  bool        forward_;
  Point       pts_[CAPACITY];
  double      x_min_[CAPACITY], x_max_[CAPACITY];
  int         n_     = 0;
  int         watch_ = 0;
};

// The stroke's steps, on points p[0..n) with n >= 2 and no two neighbours equal.

// Each segment's direction once: segment i runs from point i to point i + 1.
void measure_segments(const Point* p, int n, StrokeJoint* joints)
{
  for (int i = 0; i + 1 < n; ++i) {
    const Dir d     = direction(p[i], p[i + 1]);
    joints[i].dir_x = d.x;
    joints[i].dir_y = d.y;
    joints[i].len   = d.len;
  }
}

Dir segment(const StrokeJoint* joints, int i)
{
  return Dir{ joints[i].dir_x, joints[i].dir_y, joints[i].len };
}

// Joints 1 .. n-2: which side is outer, the shared offset direction, the inner crossing.
void shape_joints(const Point* p, int n, double hw, StrokeJoint* joints)
{
  for (int j = 1; j < n - 1; ++j) {
    const Dir    a = segment(joints, j - 1), b = segment(joints, j);
    const double dot   = a.x * b.x + a.y * b.y;
    const double cross = a.x * b.y - a.y * b.x;
    const double denom = 1.0 + dot; // 1 + the cosine of the turn
    StrokeJoint& joint = joints[j];
    joint.outer        = cross > 0.0 ? 1 : -1;
    joint.miter        = 2.0 <= MITER_LIMIT * MITER_LIMIT * denom;
    joint.crossing     = denom > DOUBLING_BACK;
    if (joint.crossing) {
      // Both upper normals summed and scaled: the miter tip on the outer side, the crossing of
      // the offset lines on the inner side.
      joint.mx       = (a.y + b.y) / denom;
      joint.my       = (-a.x - b.x) / denom;
      const double s = -joint.outer * hw;
      const Point  x{ p[j].x + s * joint.mx, p[j].y + s * joint.my };
      joint.end_a   = (x.x - p[j - 1].x) * a.x + (x.y - p[j - 1].y) * a.y;
      joint.start_b = (x.x - p[j].x) * b.x + (x.y - p[j].y) * b.y;
    } else {
      joint.miter = false;
    }
  }
}

// Where the inner crossings of a segment's two ends pass each other (short segments at sharp
// turns), the inner side's boundary is left for the walker to find.
void drop_passed_crossings(int n, StrokeJoint* joints)
{
  for (int i = 0; i < n - 1; ++i) {
    const double len = joints[i].len;
    for (const int side : { 1, -1 }) {
      const bool start_x = i > 0 && joints[i].outer == -side && joints[i].crossing;
      const bool end_x   = i + 1 < n - 1 && joints[i + 1].outer == -side && joints[i + 1].crossing;
      double     start   = start_x ? joints[i].start_b : 0.0;
      double     end     = end_x ? joints[i + 1].end_a : len;
      if (start > end && end_x) {
        joints[i + 1].crossing = false;
        end                    = len;
      }
      if (start > end && start_x) {
        joints[i].crossing = false;
      }
    }
  }
}

// One side's boundary: side +1 the upper one, walked forwards, -1 the lower one, backwards.
void walk_side(Rasterizer& r, const Point* p, int n, int side, double hw, const StrokeJoint* joints)
{
  const double k = side * hw;
  Dir          a = segment(joints, 0);
  SideWalker   w(r, side > 0, offset(p[0], a, k));
  for (int j = 1; j < n - 1; ++j) {
    const Dir          b     = segment(joints, j);
    const StrokeJoint& joint = joints[j];
    const bool         outer = joint.outer == side;
    if ((outer && joint.miter) || (!outer && joint.crossing)) {
      w.to(Point{ p[j].x + k * joint.mx, p[j].y + k * joint.my });
    } else {
      // A bevel on the outer side; on the inner side, the offset lines meet further on than
      // the segments reach, and the walker finds where.
      w.to(offset(p[j], a, k));
      if (!outer) {
        w.watch(WATCH_EDGES);
      }
      w.to(offset(p[j], b, k));
    }
    a = b;
  }
  w.to(offset(p[n - 1], a, k));
  w.finish();
}

// Butt caps: down the right end, up the left end.
void add_butt_caps(Rasterizer& r, const Point* p, int n, double hw, const StrokeJoint* joints)
{
  const Dir   first = segment(joints, 0), last = segment(joints, n - 2);
  const Point ru = offset(p[n - 1], last, hw), rl = offset(p[n - 1], last, -hw);
  const Point lu = offset(p[0], first, hw), ll = offset(p[0], first, -hw);
  r.add_edge(ru.x, ru.y, rl.x, rl.y);
  r.add_edge(ll.x, ll.y, lu.x, lu.y);
}

} // namespace

void add_polyline_stroke(Rasterizer& r, const Point* in, int count, double hw,
                         std::span<StrokeJoint> room) noexcept
{
  if (count < 0 || static_cast<size_t>(count) > room.size()) {
    return;
  }
  // A zero-length segment has no direction. Duplicates never occur in the history, whose x
  // grows; any other polyline with one is drawn as two strokes, up to it and from it on.
  for (int i = 1; i < count; ++i) {
    if (in[i].x == in[i - 1].x && in[i].y == in[i - 1].y) {
      add_polyline_stroke(r, in, i, hw, room);
      add_polyline_stroke(r, in + i, count - i, hw, room);
      return;
    }
  }
  if (count < 2 || !(hw > 0.0)) {
    return;
  }
  StrokeJoint* const joints = room.data();
  measure_segments(in, count, joints);
  shape_joints(in, count, hw, joints);
  drop_passed_crossings(count, joints);
  for (const int side : { 1, -1 }) {
    walk_side(r, in, count, side, hw, joints);
  }
  add_butt_caps(r, in, count, hw, joints);
}

void add_open_polyline(Rasterizer& r, const Point* points, int n) noexcept
{
  if (n < 2 || n - 1 > r.edges_left()) {
    return;
  }
  for (int i = 1; i < n; ++i) {
    r.add_edge(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  }
}

void add_circle(Rasterizer& r, double cx, double cy, double radius, bool hole) noexcept
{
  if (!(radius > 0.0)) {
    return;
  }
  // Within a tenth of a pixel, as cairo flattens its arcs by default.
  const double step_max = radius > 0.1 ? std::acos(1.0 - 0.1 / radius) * 2.0 : 1.0;
  const int    count =
    std::clamp(static_cast<int>(std::ceil(2.0 * std::numbers::pi / step_max)), 8, 2048);
  const double step = (hole ? -2.0 : 2.0) * std::numbers::pi / count;
  // Rotating the first vertex step by step: one sincos for the whole circle.
  const double c = std::cos(step), s = std::sin(step);
  double       dx = radius, dy = 0.0;
  for (int i = 0; i < count; ++i) {
    const double nx = i + 1 == count ? radius : dx * c - dy * s;
    const double ny = i + 1 == count ? 0.0 : dx * s + dy * c;
    r.add_edge(cx + dx, cy + dy, cx + nx, cy + ny);
    dx = nx;
    dy = ny;
  }
}

} // namespace kelvorande
