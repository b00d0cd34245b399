// SPDX-License-Identifier: ISC
// Tests the control panel's pure maths: knob positions and pointer ends along the sweep, and how
// much of its track a level or a gain reduction fills, at the limits and for values that are not
// numbers.
#include "render/bars.hpp"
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

TEST(BarMaths, LevelFillIsLimitedAndSkipsSlivers)
{
  struct Row {
    float value, fraction;
  };
  const Row rows[] = {
    { 0.5f, 0.5f },
    { 1.0f, 1.0f },
    { 1.5f, 1.0f },
    { INF, 1.0f },
    { 0.0021f, 0.0021f },
    // 0.002 is compared as a 32-bit float: 0.002f itself is not above it
    { 0.002f, 0.0f },
    { 0.0f, 0.0f },
    { -0.0f, 0.0f },
    { -0.1f, 0.0f },
    { -INF, 0.0f },
    { NaN, 0.0f },
  };
  for (const Row& row : rows) {
    EXPECT_EQ(bar_fill_fraction(row.value), row.fraction) << row.value;
  }
}

TEST(BarMaths, GainReductionFillFromTheGain)
{
  struct Row {
    float  gain;
    double fraction;
  };
  const float just_above_floor = std::nextafter(0.0005f, 1.0f); // about 66 dB of reduction
  const Row   rows[]           = {
                { 1.0f, 0.0 },             // no reduction
                { 2.0f, 0.0 },             // a negative reduction draws nothing
                { 0.5f, 6.0206 / 48.0 },   // fill about 89.56 long
                { 0.1f, 20.0 / 48.0 },     // fill 297.5 long
                { 0.98f, 0.17548 / 48.0 }, // just above the 0.096 dB sliver
                { 0.99f, 0.0 },            // 0.087 dB: a sliver, not drawn
                { 0.001f, 1.0 },           // 60 dB: the whole track
                { just_above_floor, 1.0 },
                { 0.0005f, 0.0 }, // at the floor: recorded as no reduction
                { 0.0f, 0.0 },
                { -1.0f, 0.0 },
                { INF, 0.0 },
                { NaN, 0.0 },
  };
  for (const Row& row : rows) {
    EXPECT_NEAR(gr_fill_fraction(row.gain), row.fraction, 2e-6) << row.gain;
  }
}
