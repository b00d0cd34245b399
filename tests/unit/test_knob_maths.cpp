// SPDX-License-Identifier: ISC
// Tests the knobs' pure maths: positions and pointer ends along the sweep, at the limits and for
// values that are not numbers.
#include "render/knob.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace kelvorande;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

} // namespace

TEST(KnobMaths, PositionAndPointerEndAcrossEachRange)
{
  struct Row {
    int    knob;
    float  value;
    float  n;
    double end_x, end_y;
  };
  const Row rows[] = {
    // the defaults
    { 0, -24.0f, 2.0f / 3.0f, 811.40, 52.60 },
    { 1, 15.0f, 0.3125f, 851.72, 53.56 },
    { 2, 10.0f, 0.047619f, 790.74, 155.08 },
    { 3, 200.0f, 0.095477f, 849.44, 152.38 },
    // straight up at the middle of the range
    { 0, -36.0f, 0.5f, 802.0, 48.7 },
    // the ends of each range, and beyond them drawn at the limit
    { 0, -72.0f, 0.0f, 792.60, 71.40 },
    { 0, 0.0f, 1.0f, 811.40, 71.40 },
    { 0, 10.0f, 1.0f, 811.40, 71.40 },
    { 0, -90.0f, 0.0f, 792.60, 71.40 },
    { 1, 0.0f, 0.0f, 852.60, 71.40 },
    { 1, 48.0f, 1.0f, 871.40, 71.40 },
    { 1, 60.0f, 1.0f, 871.40, 71.40 },
    { 2, 0.5f, 0.0f, 792.60, 157.40 },
    { 2, 0.0f, 0.0f, 792.60, 157.40 },
    { 2, 200.0f, 1.0f, 811.40, 157.40 },
    { 3, 10.0f, 0.0f, 852.60, 157.40 },
    { 3, 2000.0f, 1.0f, 871.40, 157.40 },
    { 3, 5000.0f, 1.0f, 871.40, 157.40 },
    { 0, INF, 1.0f, 811.40, 71.40 },
    { 3, -INF, 0.0f, 852.60, 157.40 },
    // not a number: the start of the sweep
    { 0, NaN, 0.0f, 792.60, 71.40 },
    { 1, NaN, 0.0f, 852.60, 71.40 },
    { 2, NaN, 0.0f, 792.60, 157.40 },
    { 3, -NaN, 0.0f, 852.60, 157.40 },
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "knob " << row.knob << " value " << row.value);
    const float n = knob_position(row.knob, row.value);
    EXPECT_NEAR(n, row.n, 1e-6);
    const Point end = knob_pointer_end(row.knob, n);
    EXPECT_NEAR(end.x, row.end_x, 0.01);
    EXPECT_NEAR(end.y, row.end_y, 0.01);
  }
}

TEST(KnobMaths, SweepRunsClockwiseFromLowerLeftOverTheTop)
{
  constexpr double deg = std::numbers::pi / 180.0;
  EXPECT_DOUBLE_EQ(knob_angle(0.0f), 135.0 * deg);
  EXPECT_DOUBLE_EQ(knob_angle(0.5f), 270.0 * deg);
  EXPECT_DOUBLE_EQ(knob_angle(1.0f), 405.0 * deg);
  EXPECT_NEAR(knob_angle(0.3125f) / deg, 219.375, 1e-9);
}
