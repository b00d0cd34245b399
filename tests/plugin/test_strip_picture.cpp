// SPDX-License-Identifier: ISC
// Tests the mixer strip's picture drawn from steps alone: the reduction hangs from the top edge
// as deep as its scale says, the key's trace stands at its level edged in dark, the newest step
// is at the right edge at every width, and a short history leaves the left part bare.
#include "palette.hpp"
#include "strip_picture.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::ducker;

namespace {

float gain_of_db(double reduction_db)
{
  return static_cast<float>(std::pow(10.0, -reduction_db / 20.0));
}

struct Picture {
  int                   width, height;
  std::vector<uint32_t> pixels;

  Picture(const std::vector<StripStep>& steps, int w, int h)
    : width(w)
    , height(h)
    , pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0u)
  {
    draw_strip_picture(steps.data(), static_cast<uint32_t>(steps.size()),
                       { pixels.data(), w, h, w });
  }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // Rows of column x, from the top, that are exactly `colour`.
  int rows_of(int x, uint32_t colour) const
  {
    int n = 0;
    for (int y = 0; y < height; ++y) {
      n += at(x, y) == colour;
    }
    return n;
  }
};

} // namespace

TEST(StripPicture, TheReductionHangsFromTheTopAsDeepAsItsScale)
{
  // The depth of a reduction held over the whole span, as a share of the height.
  struct Row {
    double reduction_db;
    double share;
  };
  const Row rows[] = { { 0.0, 0.0 },    { 0.005, 0.0 }, { 1.0, 0.087 }, { 6.0, 0.357 },
                       { 15.0, 0.607 }, { 48.0, 1.0 },  { 60.0, 1.0 } };
  const int height = 30;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.reduction_db);
    const std::vector<StripStep> steps(STRIP_SPAN, StripStep{ gain_of_db(r.reduction_db), 0.0f });
    const Picture                p(steps, 60, height);
    const int                    expected = static_cast<int>(r.share * height);
    for (int x : { 0, 30, 59 }) {
      EXPECT_NEAR(p.rows_of(x, strip_argb_gr()), expected, 1) << "column " << x;
      for (int y = 0; y < p.rows_of(x, strip_argb_gr()); ++y) {
        ASSERT_EQ(p.at(x, y), strip_argb_gr()) << "the area is not at the top: row " << y;
      }
      EXPECT_EQ(p.rows_of(x, strip_argb_well()) + p.rows_of(x, strip_argb_gr()) +
                  (r.share * height > expected ? 1 : 0),
                height)
        << "column " << x << ": the well below the area";
    }
    EXPECT_EQ(draws_nothing(steps.back()), expected == 0 && r.reduction_db < 0.01);
  }
}

// Over the well and over a reduction as deep as the picture, the trace stands at its level with
// a pixel of the well's dark above and below it, so that a loud key reads over the red too.
TEST(StripPicture, TheKeyTraceStandsAtItsLevelEdgedInDarkAndSilenceDrawsNone)
{
  // At 31 rows the axis' 72 dB span the 28 rows between the middles of rows 1 and 29, leaving
  // the top and the bottom row for the edges.
  struct Row {
    float key;
    int   row; // -1: no trace
  };
  const Row rows[] = { { 1.0f, 1 },    { 2.0f, 1 },     { 0.0158489f, 15 },
                       { 0.001f, 24 }, { 0.0001f, -1 }, { 0.0f, -1 } };
  for (const float gain : { 1.0f, 0.0f }) {
    SCOPED_TRACE(gain == 1.0f ? "over the well" : "over the reduction");
    const uint32_t under = gain == 1.0f ? strip_argb_well() : strip_argb_gr();
    for (const Row& r : rows) {
      SCOPED_TRACE(r.key);
      const std::vector<StripStep> steps(STRIP_SPAN, StripStep{ gain, r.key });
      const Picture                p(steps, 90, 31);
      EXPECT_EQ(draws_nothing(steps.back()), r.row < 0 && gain == 1.0f);
      for (int y = 0; y < p.height; ++y) {
        const uint32_t want = y == r.row                                         ? strip_argb_key()
                              : r.row >= 0 && (y == r.row - 1 || y == r.row + 1) ? strip_argb_well()
                                                                                 : under;
        EXPECT_EQ(p.at(45, y), want) << "row " << y;
      }
    }
  }
  // A jump from -60 dB to 0 dB joins the two rows in one column, edged above and below the run.
  std::vector<StripStep> jump(STRIP_SPAN, StripStep{ 0.0f, 0.001f });
  std::fill(jump.begin() + STRIP_SPAN / 2, jump.end(), StripStep{ 0.0f, 1.0f });
  const Picture p(jump, static_cast<int>(STRIP_SPAN), 31);
  const int     x = static_cast<int>(STRIP_SPAN) / 2;
  EXPECT_EQ(p.at(x, 0), strip_argb_well());
  for (int y = 1; y <= 24; ++y) {
    EXPECT_EQ(p.at(x, y), strip_argb_key()) << "row " << y;
  }
  EXPECT_EQ(p.at(x, 25), strip_argb_well());
  EXPECT_EQ(p.at(x, 26), strip_argb_gr());
}

TEST(StripPicture, TheNewestStepIsAtTheRightEdgeAtEveryWidth)
{
  std::vector<StripStep> steps(STRIP_SPAN, StripStep{ 1.0f, 0.0f });
  steps.back().gain = gain_of_db(24.0); // only the newest step ducks
  for (int width : { 1, 40, 60, 239, 240, 241, 300 }) {
    SCOPED_TRACE(width);
    const Picture p(steps, width, 10);
    EXPECT_EQ(p.at(width - 1, 0), strip_argb_gr());
    if (width > 1) {
      EXPECT_EQ(p.rows_of(0, strip_argb_well()), 10) << "the oldest column";
    }
  }

  // Sixty steps of history, all ducking, fill the right quarter of the width and no more.
  const std::vector<StripStep> young(STRIP_SPAN / 4, StripStep{ gain_of_db(24.0), 0.0f });
  const Picture                p(young, 240, 10);
  EXPECT_EQ(p.at(239, 0), strip_argb_gr());
  EXPECT_EQ(p.at(180, 0), strip_argb_gr());
  EXPECT_EQ(p.at(179, 0), strip_argb_well());
  EXPECT_EQ(p.at(0, 0), strip_argb_well());
}

// The picture's words are the palette's colours as cairo itself paints them into its ARGB32, the
// format the host reads them in.
TEST(StripPicture, DrawsInThePaletteAsCairoStoresIt)
{
  struct Row {
    const char* name;
    Rgb         colour;
    uint32_t    word;
  };
  const Row rows[] = { { "COL_GR", COL_GR, strip_argb_gr() },
                       { "COL_WELL", COL_WELL, strip_argb_well() },
                       { "COL_KEY", COL_KEY, strip_argb_key() } };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t*         cr      = cairo_create(surface);
    cairo_set_source_rgb(cr, r.colour.r, r.colour.g, r.colour.b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const uint32_t painted =
      *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
    for (int shift = 0; shift < 32; shift += 8) {
      const int a = static_cast<int>((painted >> shift) & 0xffu);
      const int b = static_cast<int>((r.word >> shift) & 0xffu);
      EXPECT_LE(std::abs(a - b), 1) << std::hex << painted << " against " << r.word;
    }
  }
}
