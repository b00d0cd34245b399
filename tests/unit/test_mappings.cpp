// SPDX-License-Identifier: ISC
// Tests the graph's value-to-position mappings against their value tables, including the places
// they give NaN and the infinities (which must never reach cairo as coordinates), and the line
// drags' way back from a position to a value.
#include <gtest/gtest.h>

#include "render/canvas.hpp"

#include <cmath>
#include <limits>

using namespace kelvorande;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct Case {
  double in, out;
};

} // namespace

TEST(Mappings, LevelAxis)
{
  const Case cases[] = {
    { -72, 352 }, { -60, 296 },  { -48, 240 }, { -36, 184 },    { -24, 128 },
    { -12, 72 },  { 0, 16 },     { -80, 352 }, { 3, 16 },       { NaN, 352 },
    { Inf, 16 },  { -Inf, 352 }, { -6, 44 },   { -1e300, 352 }, { 1e-300, 16 },
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(db_to_y(c.in), c.out) << c.in;
  }
  // The ends pass through the formula and land exactly on the edges.
  EXPECT_EQ(db_to_y(-72.0), 352.0);
  EXPECT_EQ(db_to_y(0.0), 16.0);
}

TEST(Mappings, LevelSamples)
{
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  struct Row {
    float  level;
    double y;
  };
  const Row rows[] = {
    { 0.0f, 352 },
    { 1.0f, 16 },
    { 0.5f, 44.0961 },
    { 2.0f, 16 },
    { -1.0f, 352 },
    { fNaN, 352 },
    { fInf, 16 },
    { -fInf, 352 },
    { 1e-6f, 352 },
    { 0.1f, 109.3333 },
    { std::numeric_limits<float>::denorm_min(), 352 },
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(level_to_y(r.level), r.y, 1e-4) << r.level;
  }
}

TEST(Mappings, GainReductionAxis)
{
  const Case cases[] = {
    { 0, 352 },  { 12, 318.4 }, { 24, 284.8 },  { 36, 251.2 }, { 48, 217.6 }, { 60, 217.6 },
    { -3, 352 }, { NaN, 352 },  { Inf, 217.6 }, { -Inf, 352 }, { 15, 310 },
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(gr_to_y(c.in), c.out, 1e-9) << c.in;
  }
  EXPECT_EQ(gr_to_y(48.0), 217.6); // the formula's own end is the clamp's value
  EXPECT_EQ(gr_to_y(60.0), gr_to_y(48.0));
}

TEST(Mappings, LineDragsInvertTheLineMappings)
{
  struct Row {
    double (*to_y)(double);
    float (*to_value)(double);
    float  value;
    double y;
  };
  const Row rows[] = {
    { db_to_y, y_to_db, 0, 16 },    { db_to_y, y_to_db, -6, 44 },
    { db_to_y, y_to_db, -24, 128 }, { db_to_y, y_to_db, -72, 352 },
    { gr_to_y, y_to_gr, 0, 352 },   { gr_to_y, y_to_gr, 12, 318.4 },
    { gr_to_y, y_to_gr, 15, 310 },  { gr_to_y, y_to_gr, 48, 217.6 },
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(r.to_y(r.value), r.y, 1e-9) << r.value;
    EXPECT_FLOAT_EQ(r.to_value(r.y), r.value) << r.y;
    // Every y along the axis comes back to itself through its value.
    for (double y = r.to_y(r.value); y >= PLOT_Y && y <= PLOT_BOTTOM; y += 0.37) {
      EXPECT_NEAR(r.to_y(r.to_value(y)), y, 1e-4) << y;
    }
  }
  // Off the plot the value leaves the axis; the drag, not the mapping, clamps it.
  EXPECT_GT(y_to_db(PLOT_Y - 1), 0.0f);
  EXPECT_LT(y_to_db(PLOT_BOTTOM + 1), DB_MIN);
  EXPECT_GT(y_to_gr(PLOT_BOTTOM - GR_SPAN - 1), GR_MAX);
  EXPECT_LT(y_to_gr(PLOT_BOTTOM + 1), 0.0f);
}

TEST(Mappings, HistoryAxis)
{
  struct Row {
    int    i, n;
    double x;
  };
  const Row rows[] = {
    { 599, 600, 760 }, { 0, 600, 46 }, { 0, 2, 758.8080134 },
    { 1, 2, 760 },     { 0, 1, 760 },  { 299, 600, 760 - 300 * 714.0 / 599 },
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(sample_to_x(r.i, r.n), r.x, 1e-6) << r.i << " of " << r.n;
  }
  // A full history starts on the left edge (to within the rounding of 599 steps of 714 / 599).
  EXPECT_NEAR(sample_to_x(0, 600), 46.0, 1e-12);
  EXPECT_EQ(SAMPLE_DX, 1.1919866444073455);
}
