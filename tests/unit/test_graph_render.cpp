// SPDX-License-Identifier: ISC
// Tests the graph panel drawn into an image without X: every element where its value puts it, at
// every scale, probed only at pixels that a line or area covers whole, and a frame that stays
// drawable after NaN and infinite values everywhere.
#include "pixels.hpp"
#include "render/canvas.hpp"
#include "state/history.hpp"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace kelvorande;
using test::blend;
using test::image_pixel;
using test::OffscreenUi;
using test::pixel_is;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// The linear level whose trace lies at logical y.
float level_at(double y)
{
  return static_cast<float>(std::pow(10.0, static_cast<double>(y_to_db(y)) / 20.0));
}

// The device row that a horizontal line of `width` centred on logical y covers whole, or -1.
int covered_row(double y, double width, double scale)
{
  const double lo  = (y - width / 2) * scale;
  const double hi  = (y + width / 2) * scale;
  const int    row = static_cast<int>(std::ceil(lo - 1e-6));
  return row + 1 <= hi + 1e-6 ? row : -1;
}

int device(double logical, double scale)
{
  return static_cast<int>(std::floor(logical * scale));
}

void fill_history(UiInstance& ui, int n, float key, float gr, float source, float out)
{
  for (int j = 0; j < n; ++j) {
    history_push(ui, key, gr, source, out);
  }
}

// A rendered frame, read at logical points or at device rows.
struct Frame {
  OffscreenUi& off;
  explicit Frame(OffscreenUi& o)
    : off(o)
  {
    off.render();
  }
  uint32_t at(double x, double y) const
  {
    return image_pixel(off.ui.img_surface, device(x, off.ui.scale), device(y, off.ui.scale));
  }
  uint32_t row(double x, int device_row) const
  {
    return image_pixel(off.ui.img_surface, device(x, off.ui.scale), device_row);
  }
};

std::vector<unsigned char> image_bytes(cairo_surface_t* surface)
{
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  return { data, data + static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
                          static_cast<size_t>(cairo_image_surface_get_height(surface)) };
}

// The bytes of the image left of the control panel: the graph, the bars and their captions.
std::vector<unsigned char> bytes_left_of_panel(cairo_surface_t* surface, double scale)
{
  cairo_surface_flush(surface);
  const unsigned char*       data   = cairo_image_surface_get_data(surface);
  const auto                 stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  const auto                 width  = static_cast<size_t>(PANEL_X * scale) * 4;
  std::vector<unsigned char> out;
  for (size_t y = 0; y < static_cast<size_t>(cairo_image_surface_get_height(surface)); ++y) {
    out.insert(out.end(), data + y * stride, data + y * stride + width);
  }
  return out;
}

const Rgb GR_OVER_PANEL = blend(COL_GR, 0.45, COL_PANEL);

} // namespace

// One frame with every element at a height that is whole pixels wide at scales 1, 1.5 and 2.
TEST(GraphPanel, EveryElementAtItsPlaceAtEveryScale)
{
  constexpr double KEY_Y = 100.5, SOURCE_Y = 150.5, OUT_Y = 180.5, THRESHOLD_Y = 250.5,
                   AMOUNT_Y = 300.5, GR_TOP_Y = 320.0;
  for (const double scale : { 1.0, 1.5, 2.0 }) {
    SCOPED_TRACE(scale);
    OffscreenUi off(scale);
    off.ui.threshold_db = -50.25f; // y 250.5
    off.ui.amount_db    = y_to_gr(AMOUNT_Y);
    fill_history(off.ui, 600, level_at(KEY_Y), y_to_gr(GR_TOP_Y), level_at(SOURCE_Y),
                 level_at(OUT_Y));
    const Frame f(off);

    EXPECT_TRUE(pixel_is(f.at(5, 5), COL_BACKGROUND));
    EXPECT_TRUE(pixel_is(f.at(766, 200), COL_BACKGROUND)); // between plot and control panel
    EXPECT_TRUE(pixel_is(f.at(300, 60), COL_PANEL));
    EXPECT_TRUE(pixel_is(f.at(300, 336), GR_OVER_PANEL)); // inside the area
    EXPECT_TRUE(pixel_is(f.at(300, 316), COL_PANEL));     // just above its top

    struct Line {
      double y, width;
      Rgb    colour;
    };
    const Line lines[] = {
      { KEY_Y, 1.5, COL_KEY },       { SOURCE_Y, 1.0, COL_SOURCE },
      { OUT_Y, 1.0, COL_OUT },       { THRESHOLD_Y, 1.2, COL_THRESHOLD },
      { AMOUNT_Y, 1.2, COL_AMOUNT },
    };
    for (const Line& l : lines) {
      const int row = covered_row(l.y, l.width, scale);
      ASSERT_GE(row, 0) << "no whole row under y " << l.y;
      EXPECT_TRUE(pixel_is(f.row(300, row), l.colour)) << "y " << l.y;
      EXPECT_TRUE(pixel_is(f.row(600, row), l.colour)) << "y " << l.y;
    }

    // The axis title's save and restore leave the scale transform as it was.
    cairo_matrix_t m;
    cairo_get_matrix(off.ui.img_cr, &m);
    EXPECT_EQ(m.xx, scale);
    EXPECT_EQ(m.yy, scale);
    EXPECT_EQ(m.x0, 0.0);
    EXPECT_EQ(m.y0, 0.0);
  }
}

TEST(GraphPanel, EachLineHasItsOwnWidth)
{
  OffscreenUi off(2.0);
  off.ui.threshold_db = -30.0f; // y 156: device 312, 1.2 wide covers 310.8 .. 313.2
  fill_history(off.ui, 600, level_at(100.25), 0.0f, level_at(150.5), level_at(180.5));
  const Frame f(off);
  // Key, 1.5 wide around device 200.5: three whole rows.
  for (const int row : { 199, 200, 201 }) {
    EXPECT_TRUE(pixel_is(f.row(300, row), COL_KEY)) << row;
  }
  // Source and out, 1.0 wide around devices 301 and 361: two whole rows, clean panel either side.
  for (const int row : { 300, 301 }) {
    EXPECT_TRUE(pixel_is(f.row(300, row), COL_SOURCE)) << row;
  }
  for (const int row : { 360, 361 }) {
    EXPECT_TRUE(pixel_is(f.row(300, row), COL_OUT)) << row;
  }
  for (const int row : { 299, 302, 359, 362 }) {
    EXPECT_TRUE(pixel_is(f.row(300, row), COL_PANEL)) << row;
  }
  // The threshold line reaches a fifth into the rows either side of its two whole ones.
  EXPECT_TRUE(pixel_is(f.row(300, 311), COL_THRESHOLD));
  EXPECT_TRUE(pixel_is(f.row(300, 310), blend(COL_THRESHOLD, 0.2, COL_PANEL), 3));
}

TEST(GraphPanel, GridLinesLieAtTheirValues)
{
  OffscreenUi off(2.0);        // 1-unit lines are two whole pixels wide
  off.ui.threshold_db = -1.0f; // lines out of the way
  off.ui.amount_db    = 0.0f;
  const Frame f(off);
  for (const double y : { 72.0, 184.0, 240.0, 296.0 }) {
    EXPECT_TRUE(pixel_is(f.row(300, covered_row(y, 1.0, 2.0)), COL_GRID)) << y;
    EXPECT_TRUE(pixel_is(f.at(300, y + 2), COL_PANEL)) << y;
  }
  for (const double x : { 224.5, 403.0, 581.5 }) {
    EXPECT_TRUE(pixel_is(f.at(x, 200), COL_GRID)) << x;
    EXPECT_TRUE(pixel_is(f.at(x + 2, 200), COL_PANEL)) << x;
  }
}

TEST(GraphPanel, LinesFollowTheirValuesClampAndThickenWhenDragged)
{
  struct Row {
    float  threshold, amount;
    int    drag_mode;
    double threshold_y, amount_y;
  };
  const Row rows[] = {
    { -24, 15, 0, 128, 310 },   { -36, 12, 0, 184, 318.4 }, { -80, 48, 0, 352, 217.6 },
    { 5, 60, 0, 16, 217.6 },    { -72, -3, 0, 352, 352 },   { 0, 0, 0, 16, 352 },
    { NaN, NaN, 0, 352, 352 },  { Inf, Inf, 0, 16, 217.6 }, { -Inf, -Inf, 0, 352, 352 },
    { -30, 24, 1, 156, 284.8 }, { -30, 24, 2, 156, 284.8 }, { -30, 24, 5, 156, 284.8 },
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message()
                 << r.threshold << " dB, " << r.amount << " dB, drag " << r.drag_mode);
    OffscreenUi off(2.0);
    off.ui.threshold_db = r.threshold;
    off.ui.amount_db    = r.amount;
    off.ui.drag_mode    = r.drag_mode;
    const Frame  f(off);
    const double tw = r.drag_mode == DRAG_THRESHOLD ? 2.5 : 1.2;
    const double aw = r.drag_mode == DRAG_AMOUNT ? 2.5 : 1.2;
    // Where both lines share a height the amount line, drawn later, is the one seen.
    if (r.threshold_y != r.amount_y) {
      EXPECT_TRUE(pixel_is(f.row(400, covered_row(r.threshold_y, tw, 2.0)), COL_THRESHOLD));
    }
    EXPECT_TRUE(pixel_is(f.row(400, covered_row(r.amount_y, aw, 2.0)), COL_AMOUNT));

    if (r.threshold_y == 156) {
      // Rows whole under a 2.5-wide line, barely touched by a 1.2-wide one.
      EXPECT_EQ(pixel_is(f.row(400, 310), COL_THRESHOLD), r.drag_mode == DRAG_THRESHOLD);
      EXPECT_EQ(pixel_is(f.row(400, 571), COL_AMOUNT), r.drag_mode == DRAG_AMOUNT);
    }

    // The "Amt" tag stands on the amount line's own height, above its left end.
    int tag_pixels = 0;
    for (int y = device(r.amount_y - 11, 2.0); y < device(r.amount_y - 4, 2.0); ++y) {
      for (int x = device(50, 2.0); x < device(68, 2.0); ++x) {
        tag_pixels += pixel_is(image_pixel(off.ui.img_surface, x, y), COL_AMOUNT, 40) ? 1 : 0;
      }
    }
    EXPECT_GT(tag_pixels, 5);
  }
}

TEST(GraphPanel, TracesSitAtTheirLevels)
{
  struct Row {
    int    series;
    float  level;
    double y;
  };
  const Row rows[] = {
    { SERIES_KEY, 0.5f, 44.0961 }, { SERIES_KEY, 0.0f, 352 },        { SERIES_KEY, 1.0f, 16 },
    { SERIES_KEY, 2.0f, 16 },      { SERIES_KEY, -1.0f, 352 },       { SERIES_KEY, NaN, 352 },
    { SERIES_KEY, Inf, 16 },       { SERIES_SOURCE, 0.5f, 44.0961 }, { SERIES_OUT, 0.5f, 44.0961 },
  };
  const Rgb    colours[] = { COL_KEY, {}, COL_SOURCE, COL_OUT };
  const double widths[]  = { 1.5, 0, 1.0, 1.0 };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "series " << r.series << " level " << r.level);
    OffscreenUi off(2.0);
    float       levels[4] = { 0.01f, 0.0f, 0.01f, 0.01f }; // the others at -40 dB, out of the way
    levels[r.series]      = r.level;
    fill_history(off.ui, 50, levels[0], levels[1], levels[2], levels[3]);
    const Frame f(off);
    const int   row = covered_row(r.y, widths[r.series], 2.0);
    EXPECT_TRUE(pixel_is(f.row(750, row), colours[r.series]));
    EXPECT_TRUE(pixel_is(f.row(400, row), COL_PANEL) || pixel_is(f.row(400, row), COL_GRID))
      << "50 samples reach only to x " << sample_to_x(0, 50);
  }
}

TEST(GraphPanel, GrAreaIsTranslucentAndClamped)
{
  struct Row {
    float  gr;
    double top; // 352: no area
  };
  const Row rows[] = {
    { 24, 284.8 }, { 48, 217.6 }, { 60, 217.6 }, { Inf, 217.6 },
    { 0, 352 },    { -3, 352 },   { NaN, 352 },  { -Inf, 352 },
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.gr);
    OffscreenUi off(2.0);
    off.ui.amount_db = 0.0f; // the amount line on the bottom edge
    fill_history(off.ui, 600, 0.0f, r.gr, 0.0f, 0.0f);
    const Frame f(off);
    EXPECT_TRUE(pixel_is(f.at(300, 345), r.top < 352 ? GR_OVER_PANEL : COL_PANEL));
    // Down to the baseline at the right edge too.
    EXPECT_TRUE(pixel_is(f.at(755, 349), r.top < 352 ? GR_OVER_PANEL : COL_PANEL));
    if (r.top < 352) {
      EXPECT_TRUE(pixel_is(f.at(300, r.top + 3), GR_OVER_PANEL));
      EXPECT_TRUE(pixel_is(f.at(300, r.top - 3), COL_PANEL));
    }
  }
}

TEST(GraphPanel, HistorySpansFromTheOldestSampleToTheRightEdge)
{
  // Level 0.5 puts the key trace on rows 87 and 88; a GR of 24 fills the area up to y 284.8.
  auto frame_with = [](OffscreenUi& off, int n) {
    fill_history(off.ui, n, 0.5f, 24.0f, 0.0f, 0.0f);
    off.ui.amount_db = 0.0f;
    off.render();
  };
  const int key_row  = 88;
  const int area_row = device(320, 2.0);

  OffscreenUi full(2.0);
  frame_with(full, 600); // x 46 .. 760: device columns 92 .. 1519
  EXPECT_TRUE(pixel_is(image_pixel(full.ui.img_surface, 92, key_row), COL_KEY));
  EXPECT_TRUE(pixel_is(image_pixel(full.ui.img_surface, 1519, key_row), COL_KEY));
  EXPECT_TRUE(pixel_is(image_pixel(full.ui.img_surface, 90, key_row), COL_BACKGROUND));
  EXPECT_TRUE(pixel_is(image_pixel(full.ui.img_surface, 1522, key_row), COL_BACKGROUND));
  EXPECT_TRUE(pixel_is(image_pixel(full.ui.img_surface, 93, area_row), GR_OVER_PANEL));
  EXPECT_TRUE(pixel_is(image_pixel(full.ui.img_surface, 1518, area_row), GR_OVER_PANEL));
  EXPECT_TRUE(pixel_is(image_pixel(full.ui.img_surface, 90, area_row), COL_BACKGROUND));

  OffscreenUi two(2.0);
  frame_with(two, 2); // one segment from x 758.81: device columns 1518 and 1519 whole
  EXPECT_TRUE(pixel_is(image_pixel(two.ui.img_surface, 1518, key_row), COL_KEY));
  EXPECT_TRUE(pixel_is(image_pixel(two.ui.img_surface, 1516, key_row), COL_PANEL));
  EXPECT_TRUE(pixel_is(image_pixel(two.ui.img_surface, 1518, area_row), GR_OVER_PANEL));
  EXPECT_TRUE(pixel_is(image_pixel(two.ui.img_surface, 1516, area_row), COL_PANEL));

  // With 0 or 1 samples nothing of the history is drawn: the graph is the empty one (the panel's
  // readout of the deepest reduction reads the one sample all the same).
  OffscreenUi none(2.0);
  frame_with(none, 0);
  OffscreenUi one(2.0);
  frame_with(one, 1);
  EXPECT_EQ(bytes_left_of_panel(one.ui.img_surface, 2.0),
            bytes_left_of_panel(none.ui.img_surface, 2.0));
  EXPECT_NE(bytes_left_of_panel(two.ui.img_surface, 2.0),
            bytes_left_of_panel(none.ui.img_surface, 2.0));
}

TEST(GraphPanel, ScrollsOldestToNewestAcrossTheRingsWrap)
{
  // 700 pushes: the ring has wrapped, and its oldest 300 samples are loud, its newest 300 quiet.
  OffscreenUi off(2.0);
  off.ui.amount_db = 0.0f;
  fill_history(off.ui, 400, 0.5f, 24.0f, 0.0f, 0.0f);
  fill_history(off.ui, 300, 0.01f, 0.0f, 0.0f, 0.0f);
  ASSERT_EQ(off.ui.hist_pos, 100);
  const Frame  f(off);
  const double old_x = sample_to_x(50, 600), new_x = sample_to_x(550, 600);
  const int loud = covered_row(44.0961, 1.5, 2.0), quiet = covered_row(level_to_y(0.01f), 1.5, 2.0);
  EXPECT_TRUE(pixel_is(f.row(old_x, loud), COL_KEY));
  EXPECT_TRUE(pixel_is(f.row(new_x, quiet), COL_KEY));
  EXPECT_TRUE(pixel_is(f.row(old_x, quiet), COL_PANEL));
  EXPECT_TRUE(pixel_is(f.row(new_x, loud), COL_PANEL));
  EXPECT_TRUE(pixel_is(f.at(old_x, 320), GR_OVER_PANEL));
  EXPECT_TRUE(pixel_is(f.at(new_x, 320), COL_PANEL));
}

TEST(GraphPanel, NonFiniteValuesNeverBreakTheContext)
{
  const float wild[] = { NaN, Inf, -Inf, -NaN, -1.0f, 1e38f };
  OffscreenUi off(2.0);
  for (const float a : wild) {
    for (const float b : wild) {
      off.ui.threshold_db = a;
      off.ui.amount_db    = b;
      history_push(off.ui, a, b, b, a);
      off.ui.drag_mode = off.ui.drag_mode == DRAG_THRESHOLD ? DRAG_AMOUNT : DRAG_THRESHOLD;
      off.render();
      ASSERT_EQ(cairo_status(off.ui.img_cr), CAIRO_STATUS_SUCCESS) << a << ", " << b;
    }
  }

  // Back to ordinary values: the next frame is exactly what a fresh instance draws.
  OffscreenUi fresh(2.0);
  for (UiInstance* ui : { &off.ui, &fresh.ui }) {
    ui->threshold_db = -30.0f;
    ui->amount_db    = 12.0f;
    ui->drag_mode    = DRAG_NONE;
    fill_history(*ui, 600, 0.5f, 6.0f, 0.25f, 0.125f);
  }
  off.render();
  fresh.render();
  EXPECT_EQ(cairo_status(off.ui.img_cr), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(image_bytes(off.ui.img_surface), image_bytes(fresh.ui.img_surface));
  EXPECT_TRUE(pixel_is(image_pixel(off.ui.img_surface, 600, 88), COL_KEY));
}
