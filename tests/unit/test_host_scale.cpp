// SPDX-License-Identifier: ISC
// Tests where the scale comes from: the variable as its table reads it, the host's ui:scaleFactor
// option, the default, and the fit to the screen that applies to the last two.
#include "fake_host.hpp"
#include "fake_options.hpp"
#include "host/scale.hpp"
#include "host/scale_option.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <optional>
#include <string>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

// Checks the choice of the UI scale in two halves: reading a factor out of LV2 host features, and
// turning a variable, a factor and a screen size into a scale with its pixel size. The table tests
// feed the factor found by the first half into the second, so each row covers the whole path. The
// other tests call one half directly, for parsing, very small or unknown screens, and malformed or
// missing features.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

enum class Option { absent, as_float, as_int };

struct Size {
  int w, h;
};

// The size a host's features and the variable give on each screen.
std::optional<float> factor_offered(Option kind, float value)
{
  // Options and features share this one map, because a URID means something only within the map
  // that issued it.
  UridMap     map;
  HostOptions options(map);
  if (kind == Option::as_float) {
    options.scale_factor(value);
  } else if (kind == Option::as_int) {
    // Converting NaN or infinity to int is undefined, so rows of this kind need a finite factor
    // that fits an int.
    options.scale_factor_as_int(static_cast<int>(value));
  }
  Features features;
  features.add(LV2_URID__map, map.feature()).add(LV2_OPTIONS__options, options.data());
  // This is the host's raw factor; the doubling shows up only in the sizes choose_scale gives.
  return find_scale_factor(features.get());
}

} // namespace

TEST(Scale, ParsesTheSettingAsTheTableSays)
{
  struct Row {
    const char* text;
    double      scale;
    int         w, h;
  };
  // The lower bound is exclusive and the upper one clamps: "0.25" falls back to 2 while
  // "0.2500001" is kept, and "9" becomes 8. Infinity is rejected rather than clamped, unlike the
  // finite "1e300". Trailing text after a number is ignored, as "1.5abc" shows.
  const Row rows[] = {
    { nullptr, 2.0, 1800, 920 }, { "1", 1.0, 900, 460 },       { "1.5", 1.5, 1350, 690 },
    { "0.3", 0.3, 270, 138 },    { "1.25", 1.25, 1125, 575 },  { "1.5abc", 1.5, 1350, 690 },
    { "0.25", 2.0, 1800, 920 },  { "0", 2.0, 1800, 920 },      { "-1", 2.0, 1800, 920 },
    { "abc", 2.0, 1800, 920 },   { "", 2.0, 1800, 920 },       { "8", 8.0, 7200, 3680 },
    { "9", 8.0, 7200, 3680 },    { "1e300", 8.0, 7200, 3680 }, { "inf", 2.0, 1800, 920 },
    { "nan", 2.0, 1800, 920 },   { "-inf", 2.0, 1800, 920 },   { "0.2500001", 0.2500001, 225, 115 },
  };
  for (const Row& row : rows) {
    // A screen of 0 x 0 switches the fit off, so the rows that fall back to the default show it
    // unreduced.
    const DeviceSize s = choose_scale(row.text, std::nullopt, 0, 0);
    // Exact equality requires the text to be parsed at double precision; 0.3 read through a float
    // would differ.
    EXPECT_EQ(s.scale, row.scale) << (row.text ? row.text : "(unset)");
    EXPECT_EQ(s.width, row.w) << (row.text ? row.text : "(unset)");
    EXPECT_EQ(s.height, row.h) << (row.text ? row.text : "(unset)");
  }
}

TEST(ScaleChoice, VariableThenHostFactorThenDefaultFittedToTheScreen)
{
  struct Row {
    const char* variable;
    Option      kind;
    float       factor;
    Size        on[3]; // 1920 x 1080, 3840 x 2160, 1366 x 768
  };
  // The default 2 gives 900 * 2 by 460 * 2. On 1366 x 768 the width is the tighter limit: 95 % of
  // 1366 is 1297.7, and the expected 1297 stays within it; 1297 / 900 * 460 then rounds to 663.
  const Size normal = { 1800, 920 }, small = { 1297, 663 };
  const Row  rows[] = {
    // Variable unset: the host's factor times 2, else 2; never beyond 95 % x 90 % of the screen.
    { nullptr, Option::absent, 0, { normal, normal, small } },
    { nullptr, Option::as_float, 1.0f, { normal, normal, small } },
    { nullptr, Option::as_float, 2.0f, { { 1824, 932 }, { 3600, 1840 }, small } },
    { nullptr, Option::as_float, 1.5f, { { 1824, 932 }, { 2700, 1380 }, small } },
    { nullptr, Option::as_float, 0.75f, { { 1350, 690 }, { 1350, 690 }, small } },
    { nullptr, Option::as_float, 1e30f, { { 1824, 932 }, { 3648, 1865 }, small } },
    // Factors that give no scale: the default.
    { nullptr, Option::as_float, NaN, { normal, normal, small } },
    { nullptr, Option::as_float, Inf, { normal, normal, small } },
    { nullptr, Option::as_float, -1.0f, { normal, normal, small } },
    { nullptr, Option::as_float, 0.0f, { normal, normal, small } },
    { nullptr, Option::as_float, 0.125f, { normal, normal, small } }, // 0.25: not above the bound
    { nullptr, Option::as_int, 2.0f, { normal, normal, small } },
    // The variable wins and is used as given, on screen or not.
    { "1", Option::absent, 0, { { 900, 460 }, { 900, 460 }, { 900, 460 } } },
    { "1", Option::as_float, 2.0f, { { 900, 460 }, { 900, 460 }, { 900, 460 } } },
    { "3", Option::as_float, 1.0f, { { 2700, 1380 }, { 2700, 1380 }, { 2700, 1380 } } },
    // A variable that gives no scale counts as unset.
    { "abc", Option::as_float, 1.5f, { { 1824, 932 }, { 2700, 1380 }, small } },
    { "0.25", Option::absent, 0, { normal, normal, small } },
  };
  // The order must match the columns of Row::on, which are picked by the same index.
  const Size screens[3] = { { 1920, 1080 }, { 3840, 2160 }, { 1366, 768 } };
  for (const Row& row : rows) {
    const std::optional<float> factor = factor_offered(row.kind, row.factor);
    for (int s = 0; s < 3; ++s) {
      const DeviceSize  size = choose_scale(row.variable, factor, screens[s].w, screens[s].h);
      const std::string what =
        std::string("variable ") + (row.variable ? row.variable : "unset") + ", option " +
        (row.kind == Option::absent ? "absent" : std::to_string(row.factor)) +
        (row.kind == Option::as_int ? " (int)" : "") + ", screen " + std::to_string(screens[s].w) +
        "x" + std::to_string(screens[s].h);
      EXPECT_EQ(size.width, row.on[s].w) << what;
      EXPECT_EQ(size.height, row.on[s].h) << what;
      // Ties the reported scale to the width, rounded half up, so a fit that shrank only the size
      // would fail.
      EXPECT_EQ(size.width, static_cast<int>(900 * size.scale + 0.5)) << what;
    }
  }
}

TEST(ScaleChoice, FitStaysAboveTheSmallestScaleAndIgnoresAScreenWithoutSize)
{
  // Fitting 100 x 50 would need a scale near 0.1, so the lower bound wins and the window may
  // exceed the screen: 900 * 0.25 is 225.
  const DeviceSize tiny = choose_scale(nullptr, std::nullopt, 100, 50);
  EXPECT_GT(tiny.scale, MIN_SCALE);
  EXPECT_EQ(tiny.width, 225);
  EXPECT_EQ(tiny.height, 115);
  const DeviceSize unknown = choose_scale(nullptr, std::nullopt, 0, 0);
  EXPECT_EQ(unknown.scale, DEFAULT_SCALE);
}

TEST(ScaleOption, OnlyAFloatOptionUnderAMappedKeyCounts)
{
  UridMap     map;
  HostOptions one(map);
  one.scale_factor(1.5f);
  HostOptions last_wins(map);
  // The integer entry in the middle must neither replace the float before it nor stop the search
  // before the last one.
  last_wins.scale_factor(1.0f).scale_factor_as_int(3).scale_factor(2.0f);
  HostOptions wrong_size(map);
  wrong_size.scale_factor_wrong_size(2.0);
  HostOptions empty(map);

  // These options yield 1.5 further down, so an empty result here comes from the absent map alone.
  Features without_map;
  without_map.add(LV2_OPTIONS__options, one.data());
  EXPECT_EQ(find_scale_factor(without_map.get()), std::nullopt);

  UridMap  broken(true);
  Features broken_map;
  broken_map.add(LV2_URID__map, broken.feature()).add(LV2_OPTIONS__options, one.data());
  EXPECT_EQ(find_scale_factor(broken_map.get()), std::nullopt);

  Features without_options;
  without_options.add(LV2_URID__map, map.feature());
  EXPECT_EQ(find_scale_factor(without_options.get()), std::nullopt);
  EXPECT_EQ(find_scale_factor(nullptr), std::nullopt);

  // Uses the map the options were built with; the result is returned by value, so it outlives the
  // local features.
  auto offered = [&](HostOptions& options) {
    Features f;
    f.add(LV2_URID__map, map.feature()).add(LV2_OPTIONS__options, options.data());
    return find_scale_factor(f.get());
  };
  EXPECT_EQ(offered(one), 1.5f);
  EXPECT_EQ(offered(last_wins), 2.0f);
  EXPECT_EQ(offered(wrong_size), std::nullopt);
  EXPECT_EQ(offered(empty), std::nullopt);
}
