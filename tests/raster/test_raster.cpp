// SPDX-License-Identifier: ISC
// The rasterizer on tiny images. Scan conversion: white on black, so each pixel's channel is its
// coverage mask, checked against the exact area of the shape inside the pixel (the shape clipped
// to the pixel's square), for a triangle, a square with a hole and an area down to a baseline.
// Outlines: strokes and circles against cairo's own at a small size. Colours: whole pixels of
// every palette colour, as cairo gives them.
#include "raster/outline.hpp"
#include "raster/raster.hpp"
#include "render/cairo_pixels.hpp"
#include "render/canvas.hpp"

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

namespace {

// Our outline and cairo's path of the same shape, white on black: the largest difference of a
// pixel, and the total coverage of each.
struct Against {
  int    worst = 0;
  double ours = 0, cairos = 0;
};

template<typename Ours, typename Cairos>
Against against_cairo(int w, int h, Ours ours, Cairos cairos)
{
  Tiny       mine(w, h), theirs(w, h);
  Rasterizer r(w, h);
  ours(r);
  r.fill(mine.target(), WHITE);
  cairo_t* cr = cairo_create(theirs.surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairos(cr);
  cairo_destroy(cr);
  Against a;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int m = static_cast<int>(mine.at(x, y) & 0xff);
      const int c = static_cast<int>(theirs.at(x, y) & 0xff);
      a.worst     = std::max(a.worst, std::abs(m - c));
      a.ours += m / 255.0;
      a.cairos += c / 255.0;
    }
  }
  return a;
}

// cairo samples a grid of points in each pixel where we take the exact area, so single pixels
// along an edge differ by a few tens of levels; a wrong outline (a loop left in or a piece cut
// away) differs by far more, and changes the total.
void expect_close(const Against& a)
{
  EXPECT_LE(a.worst, 40);
  EXPECT_NEAR(a.ours, a.cairos, 0.01 * a.cairos);
}

void cairo_polyline(cairo_t* cr, const std::vector<Point>& pts, double width)
{
  cairo_set_line_width(cr, width);
  for (size_t i = 0; i < pts.size(); ++i) {
    i == 0 ? cairo_move_to(cr, pts[i].x, pts[i].y) : cairo_line_to(cr, pts[i].x, pts[i].y);
  }
  cairo_stroke(cr);
}

} // namespace

TEST(RasterOutlines, StrokesAsCairoStrokesThem)
{
  struct Stroke {
    const char*        name;
    std::vector<Point> points;
    double             width;
  };
  const Stroke strokes[] = {
    { "gentle", { { 2.3, 10.2 }, { 14.7, 6.1 }, { 27.2, 12.8 }, { 37.6, 9.3 } }, 1.5 },
    { "steep, mitred", { { 3.1, 2.4 }, { 6.2, 35.7 }, { 13.5, 3.3 } }, 1.0 },
    { "steep, bevelled", { { 3.1, 2.4 }, { 6.2, 35.7 }, { 7.9, 3.3 } }, 1.0 },
    { "sharp turn, bevelled", { { 4.4, 30.2 }, { 34.6, 18.1 }, { 6.3, 24.9 } }, 2.5 },
    // Short segments at sharp turns, wider than they are long: the inner side's offset lines run
    // back over themselves, and the stroker must cut the loop where its boundary crosses itself.
    { "zig-zag", { { 5, 10 }, { 30, 12 }, { 12, 13 }, { 20, 14 }, { 14, 15 }, { 34, 30 } }, 5.0 },
  };
  for (const Stroke& s : strokes) {
    SCOPED_TRACE(s.name);
    expect_close(against_cairo(
      40, 40,
      [&](Rasterizer& r) {
        std::vector<StrokeJoint> joints(s.points.size());
        add_polyline_stroke(r, s.points.data(), static_cast<int>(s.points.size()), s.width / 2,
                            joints);
      },
      [&](cairo_t* cr) { cairo_polyline(cr, s.points, s.width); }));
  }
}

TEST(RasterOutlines, APolylineTakesAsManyPointsAsTheCallersRoomHolds)
{
  // Longer than the UI's history: a zig-zag of 1500 points, stroked and as an area's top. The
  // stroke needs a joint per point, the area an edge per segment.
  constexpr int      N = 1500;
  std::vector<Point> points;
  for (int i = 0; i < N; ++i) {
    points.push_back(Point{ 1.0 + i * 0.06, i % 2 == 0 ? 4.0 : 6.0 });
  }
  auto inked = [](const Tiny& img) { // right of the first column
    int n = 0;
    for (int y = 0; y < img.h; ++y) {
      for (int x = 1; x < img.w; ++x) {
        n += img.at(x, y) != 0 ? 1 : 0;
      }
    }
    return n;
  };
  for (const size_t room : { size_t{ N }, size_t{ N - 1 } }) {
    SCOPED_TRACE(testing::Message() << room << " joints");
    Tiny                     img(100, 12);
    Rasterizer               r(img.w, img.h);
    std::vector<StrokeJoint> joints(room);
    add_polyline_stroke(r, points.data(), N, 1.0, joints);
    r.fill(img.target(), WHITE);
    EXPECT_EQ(inked(img) > 0, room == N) << "drawn only with a joint for every point";
    EXPECT_FALSE(r.dropped_edges());
  }
  for (const int left : { N - 1, N - 2 }) {
    SCOPED_TRACE(testing::Message() << left << " edges left");
    Tiny       img(100, 12);
    Rasterizer r(img.w, img.h);
    while (r.edges_left() > left) {
      r.add_edge(0, 0, 1, 0); // in the first column only
    }
    add_open_polyline(r, points.data(), N);
    r.fill_to_baseline(img.target(), WHITE, 11.0);
    EXPECT_EQ(inked(img) > 0, left == N - 1) << "drawn only when every segment fits";
    EXPECT_FALSE(r.dropped_edges());
  }
}

TEST(RasterOutlines, CircleAndRingAsCairoDrawsThem)
{
  constexpr double CX = 19.3, CY = 20.6, R = 13.7;
  {
    SCOPED_TRACE("disc");
    expect_close(against_cairo(
      40, 40, [](Rasterizer& r) { add_circle(r, CX, CY, R, false); },
      [](cairo_t* cr) {
        cairo_arc(cr, CX, CY, R, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
      }));
  }
  SCOPED_TRACE("ring, 1.2 wide");
  expect_close(against_cairo(
    40, 40,
    [](Rasterizer& r) {
      add_circle(r, CX, CY, R + 0.6, false);
      add_circle(r, CX, CY, R - 0.6, true);
    },
    [](cairo_t* cr) {
      cairo_arc(cr, CX, CY, R, 0, 2 * std::numbers::pi);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
    }));
}

TEST(RasterColours, WholePixelsOfEveryPaletteColourAreCairos)
{
  const Rgb     palette[] = { COL_BACKGROUND, COL_PANEL,     COL_GRID,       COL_TEXT,
                              COL_GR_SCALE,   COL_KEY,       COL_SOURCE,     COL_OUT,
                              COL_THRESHOLD,  COL_GR,        COL_AMOUNT,     COL_WELL,
                              COL_RIM,        COL_HIGHLIGHT, COL_KEYPASS_ON, COL_BAR_OUTLINE };
  constexpr int N         = sizeof palette / sizeof palette[0];
  constexpr int W         = 13; // eight columns, four and one: every compositor takes part
  // Row j starts as palette colour j, drawn by cairo; then colour i goes over the whole image.
  auto under = [&](Tiny& img) {
    cairo_t* cr = cairo_create(img.surface);
    for (int j = 0; j < N; ++j) {
      cairo_set_source_rgb(cr, palette[j].r, palette[j].g, palette[j].b);
      cairo_rectangle(cr, 0, j, img.w, 1);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
  };
  for (int i = 0; i < N; ++i) {
    for (const double alpha : { 1.0, 0.45 }) {
      SCOPED_TRACE(testing::Message() << "colour " << i << " at alpha " << alpha);
      Tiny theirs(W, N), by_rect(W, N), by_raster(W, N);
      under(theirs);
      under(by_rect);
      under(by_raster);
      cairo_t* cr = cairo_create(theirs.surface);
      cairo_set_source_rgba(cr, palette[i].r, palette[i].g, palette[i].b, alpha);
      cairo_paint(cr);
      cairo_destroy(cr);
      const Paint paint = paint_of(palette[i], alpha);
      fill_rect(by_rect.target(), 0, 0, W, N, paint);
      Rasterizer r(W, N);
      add_polygon(r, { { 0.0, 0.0 }, { 1.0 * W, 0.0 }, { 1.0 * W, 1.0 * N }, { 0.0, 1.0 * N } });
      r.fill(by_raster.target(), paint);
      for (int j = 0; j < N; ++j) {
        for (int x = 0; x < W; ++x) {
          EXPECT_EQ(by_rect.at(x, j), theirs.at(x, j)) << "over colour " << j << ", rectangle";
          EXPECT_EQ(by_raster.at(x, j), theirs.at(x, j)) << "over colour " << j << ", polygon";
        }
      }
    }
  }
}
