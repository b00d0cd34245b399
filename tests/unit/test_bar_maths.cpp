// SPDX-License-Identifier: ISC
// Tests how much of its track a level or a gain reduction fills, at the limits and for values
// that are not numbers.
#include "render/bars.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kelvorande;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

} // namespace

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
