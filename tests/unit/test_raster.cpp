// The rasterizer on tiny images. Scan conversion: white on black, so each pixel's channel is its
// coverage mask, checked against the exact area of the shape inside the pixel (the shape clipped
// to the pixel's square), for a triangle, a square with a hole and an area down to a baseline.
// Outlines: strokes and circles against cairo's own at a small size. Colours: whole pixels of
// every palette colour, as cairo gives them.
#include "render/outline.hpp"
#include "render/raster.hpp"
#include "render/rects.hpp"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

using namespace kelvorande;

namespace {

using Polygon = std::vector<Point>;

// One side of a clip: the part of the polygon where keep(p) >= 0, keep linear.
template<typename Keep>
Polygon clip(const Polygon& poly, Keep keep)
{
  Polygon out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& a  = poly[i];
    const Point& b  = poly[(i + 1) % poly.size()];
    const double ka = keep(a), kb = keep(b);
    if (ka >= 0) {
      out.push_back(a);
    }
    if ((ka >= 0) != (kb >= 0)) {
      const double t = ka / (ka - kb);
      out.push_back(Point{ a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) });
    }
  }
  return out;
}

double area(const Polygon& poly)
{
  double twice = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& a = poly[i];
    const Point& b = poly[(i + 1) % poly.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// The share of pixel (x, y) inside the (convex or not, simple) polygon.
double pixel_share(const Polygon& poly, int x, int y)
{
  Polygon p = clip(poly, [&](Point q) { return q.x - x; });
  p         = clip(p, [&](Point q) { return x + 1 - q.x; });
  p         = clip(p, [&](Point q) { return q.y - y; });
  p         = clip(p, [&](Point q) { return y + 1 - q.y; });
  return p.size() < 3 ? 0.0 : area(p);
}

// A small RGB24 image, all black, and its pixels as the rasterizer's target.
struct Tiny {
  int              w, h;
  cairo_surface_t* surface;
  explicit Tiny(int width, int height, uint32_t fill = 0)
    : w(width)
    , h(height)
    , surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height))
  {
    const PixelTarget t = target();
    for (int y = 0; y < h; ++y) {
      std::fill(t.row(y), t.row(y) + w, fill);
    }
    cairo_surface_mark_dirty(surface);
  }
  ~Tiny() { cairo_surface_destroy(surface); }
  Tiny(const Tiny&)            = delete;
  Tiny& operator=(const Tiny&) = delete;

  PixelTarget target() const
  {
    cairo_surface_flush(surface);
    return PixelTarget{ reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)),
                        cairo_image_surface_get_stride(surface) / 4, w, h, 1.0 };
  }
  uint32_t at(int x, int y) const { return target().row(y)[x] & 0x00ffffffu; }
};

void add_polygon(Rasterizer& r, const Polygon& poly)
{
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& a = poly[i];
    const Point& b = poly[(i + 1) % poly.size()];
    r.add_edge(a.x, a.y, b.x, b.y);
  }
}

const Paint WHITE = paint_of(Rgb{ 1, 1, 1 });

// Every pixel's mask within one level of its exact share (the cells are summed in float).
void expect_coverage(const Tiny& img, auto share)
{
  int worst = 0;
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      const int want = static_cast<int>(share(x, y) * 255 + 0.5);
      const int got  = static_cast<int>(img.at(x, y) & 0xff);
      EXPECT_LE(std::abs(got - want), 1) << "pixel " << x << ", " << y;
      worst = std::max(worst, std::abs(got - want));
    }
  }
  EXPECT_LE(worst, 1);
}

} // namespace

TEST(RasterCoverage, TriangleGetsItsExactAreaInEveryPixel)
{
  // A slanted triangle across several rows and columns, both ways round, and one with a
  // near-horizontal and a near-vertical edge (each cell of a column, and one column of many
  // rows).
  const Polygon shapes[] = {
    { { 1.3, 0.7 }, { 10.6, 3.2 }, { 4.1, 8.9 } },
    { { 4.1, 8.9 }, { 10.6, 3.2 }, { 1.3, 0.7 } },
    { { 0.5, 1.5 }, { 11.5, 1.9 }, { 0.6, 8.5 } },
  };
  for (const Polygon& tri : shapes) {
    for (const bool wide : { false, true }) {
      SCOPED_TRACE(testing::Message() << tri[0].x << " first, wide " << wide);
      Tiny       img(12, 10);
      Rasterizer r(img.w, img.h);
      r.use_wide_vectors(wide);
      add_polygon(r, tri);
      r.fill(img.target(), WHITE);
      expect_coverage(img, [&](int x, int y) { return pixel_share(tri, x, y); });
    }
  }
}

TEST(RasterCoverage, OppositeOutlineCutsAHole)
{
  const Polygon outer = { { 0.5, 0.5 }, { 9.5, 0.5 }, { 9.5, 9.25 }, { 0.5, 9.25 } };
  const Polygon inner = { { 2.75, 3.5 }, { 2.75, 6.2 }, { 7.3, 6.2 }, { 7.3, 3.5 } }; // reversed
  Tiny          img(11, 10);
  Rasterizer    r(img.w, img.h);
  add_polygon(r, outer);
  add_polygon(r, inner);
  r.fill(img.target(), WHITE);
  expect_coverage(
    img, [&](int x, int y) { return pixel_share(outer, x, y) - pixel_share(inner, x, y); });
}

TEST(RasterCoverage, AreaReachesDownToTheBaseline)
{
  // A polyline left to right over a baseline inside a row and one on the grid; the area is the
  // polygon the polyline makes with the baseline. Seventeen columns: the eight- and four-column
  // compositors and the single columns left over all take part.
  const Polygon line = { { 0.4, 5.2 }, { 3.3, 1.6 }, { 6.0, 4.75 }, { 9.7, 0.3 }, { 16.6, 3.9 } };
  for (const double base : { 8.4, 9.0 }) {
    for (const bool wide : { false, true }) {
      SCOPED_TRACE(testing::Message() << "baseline " << base << ", wide " << wide);
      Tiny       img(17, 11);
      Rasterizer r(img.w, img.h);
      r.use_wide_vectors(wide);
      for (size_t i = 1; i < line.size(); ++i) {
        r.add_edge(line[i - 1].x, line[i - 1].y, line[i].x, line[i].y);
      }
      r.fill_to_baseline(img.target(), WHITE, base);
      Polygon area = line;
      area.push_back(Point{ line.back().x, base });
      area.push_back(Point{ line.front().x, base });
      expect_coverage(img, [&](int x, int y) { return pixel_share(area, x, y); });
    }
  }
}

TEST(RasterCoverage, AnEdgePastCapacityIsReportedNotDroppedSilently)
{
  Tiny       img(8, 8);
  Rasterizer r(img.w, img.h);
  for (int i = 0; i < Rasterizer::CAPACITY / 2; ++i) {
    add_polygon(r, { { 1, 1 }, { 7, 1 }, { 7, 7 }, { 1, 7 } }); // two edges cross columns
  }
  r.fill(img.target(), WHITE);
  EXPECT_FALSE(r.dropped_edges());
#if defined(NDEBUG)
  for (int i = 0; i <= Rasterizer::CAPACITY / 2; ++i) {
    add_polygon(r, { { 1, 1 }, { 7, 1 }, { 7, 7 }, { 1, 7 } });
  }
  r.fill(img.target(), WHITE);
  EXPECT_TRUE(r.dropped_edges());
#else
  EXPECT_DEATH(
    {
      for (int i = 0; i <= Rasterizer::CAPACITY / 2; ++i) {
        add_polygon(r, { { 1, 1 }, { 7, 1 }, { 7, 7 }, { 1, 7 } });
      }
    },
    "more edges");
#endif
}
