// SPDX-License-Identifier: ISC
// Tests the readouts' texts: each knob's value in its unit and steps, at and beyond its range's
// edges, for the infinities and a value that is not a number; the gain reduction's text, never
// "-0.0 dB"; and the deepest reduction over the history's span, across the ring's wrap.
#include "host/ports.hpp"
#include "render/readout_text.hpp"
#include "state/history.hpp"
#include "state/ui_state.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>

using namespace kelvorande;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

enum Knob { THRESHOLD, AMOUNT, ATTACK, RELEASE };

} // namespace

TEST(ReadoutText, EachKnobReadsItsValueInItsUnit)
{
  struct Row {
    int         knob;
    float       value;
    const char* text;
  };
  const Row rows[] = {
    // The levels: one decimal, limited to the range as the effect limits them.
    { THRESHOLD, -24.0f, "-24.0 dB" },
    { THRESHOLD, -72.0f, "-72.0 dB" },
    { THRESHOLD, 0.0f, "0.0 dB" },
    { THRESHOLD, -0.0f, "0.0 dB" },
    { THRESHOLD, -0.04f, "0.0 dB" }, // rounds to nothing: never "-0.0"
    { THRESHOLD, -0.05f, "-0.1 dB" },
    { THRESHOLD, -36.26f, "-36.3 dB" },
    { THRESHOLD, 10.0f, "0.0 dB" },
    { THRESHOLD, -90.0f, "-72.0 dB" },
    { THRESHOLD, Inf, "0.0 dB" },
    { THRESHOLD, -Inf, "-72.0 dB" },
    { THRESHOLD, NaN, "-" },
    { AMOUNT, 15.0f, "15.0 dB" },
    { AMOUNT, 0.0f, "0.0 dB" },
    { AMOUNT, 48.0f, "48.0 dB" },
    { AMOUNT, 60.0f, "48.0 dB" },
    { AMOUNT, -3.0f, "0.0 dB" },
    { AMOUNT, Inf, "48.0 dB" },
    { AMOUNT, -NaN, "-" },
    // The times: tenths of a millisecond below 10 ms, whole milliseconds below a second, then
    // hundredths of a second; the unit chosen for the value as it rounds.
    { ATTACK, 0.5f, "0.5 ms" },
    { ATTACK, 0.0f, "0.5 ms" },
    { ATTACK, -Inf, "0.5 ms" },
    { ATTACK, 2.34f, "2.3 ms" },
    { ATTACK, 9.94f, "9.9 ms" },
    { ATTACK, 9.96f, "10 ms" },
    { ATTACK, 10.0f, "10 ms" },
    { ATTACK, 57.6f, "58 ms" },
    { ATTACK, 200.0f, "200 ms" },
    { ATTACK, 500.0f, "200 ms" },
    { ATTACK, Inf, "200 ms" },
    { ATTACK, NaN, "-" },
    { RELEASE, 10.0f, "10 ms" },
    { RELEASE, 0.0f, "10 ms" },
    { RELEASE, 200.0f, "200 ms" },
    { RELEASE, 999.4f, "999 ms" },
    { RELEASE, 999.6f, "1.00 s" },
    { RELEASE, 1000.0f, "1.00 s" },
    { RELEASE, 1200.0f, "1.20 s" },
    { RELEASE, 1234.0f, "1.23 s" },
    { RELEASE, 2000.0f, "2.00 s" },
    { RELEASE, 5000.0f, "2.00 s" },
    { RELEASE, Inf, "2.00 s" },
    { RELEASE, NaN, "-" },
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "knob " << row.knob << " value " << row.value);
    char text[READOUT_CHARS];
    knob_value_text(row.knob, row.value, text);
    EXPECT_EQ(std::string(text), row.text);
  }
}

TEST(ReadoutText, AGainReductionReadsAsTheLevelChangeItMakes)
{
  struct Row {
    float       reduction_db;
    const char* text;
  };
  const Row rows[] = {
    { 6.2f, "-6.2 dB" },  { 14.84f, "-14.8 dB" }, { 48.0f, "-48.0 dB" }, { 66.0f, "-66.0 dB" },
    { 0.05f, "-0.1 dB" }, { 0.04f, "0.0 dB" },    { 0.0f, "0.0 dB" },    { -0.0f, "0.0 dB" },
    { -6.0f, "0.0 dB" },  { -Inf, "0.0 dB" },     { NaN, "0.0 dB" },     { Inf, "-999.9 dB" },
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reduction_db);
    char text[READOUT_CHARS];
    reduction_text(row.reduction_db, text);
    EXPECT_EQ(std::string(text), row.text);
  }
}

// The deepest reduction is over exactly the samples the ring holds: the ones it has overwritten
// no longer count, wherever the ring's wrap falls.
TEST(ReadoutText, TheDeepestReductionIsOverTheHistorysSpan)
{
  struct Row {
    const char* what;
    int         pushes;  // every sample carries `base` dB of reduction but sample `deep_at`: 50
    int         deep_at; // -1: none
    float       base;
    float       deepest;
  };
  const Row rows[] = {
    { "empty", 0, -1, 1.0f, 0.0f },
    { "no reduction", 600, -1, 0.0f, 0.0f },
    { "a gain above 1 is no reduction", 600, -1, -6.0f, 0.0f },
    { "the oldest sample held", 600, 0, 1.0f, 50.0f },
    { "the oldest sample overwritten", 601, 0, 1.0f, 1.0f },
    { "held, before the wrap", 900, 300, 1.0f, 50.0f },
    { "overwritten, before the wrap", 900, 299, 1.0f, 1.0f },
    { "held, after the wrap", 900, 650, 1.0f, 50.0f },
    { "the newest", 900, 899, 1.0f, 50.0f },
    { "not yet full", 10, 9, 1.0f, 50.0f },
    { "NaN passed over", 600, 5, NaN, 50.0f },
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto ui = std::make_unique<UiState>();
    set_parameter_defaults(*ui);
    for (int j = 0; j < row.pushes; ++j) {
      history_push(*ui, 0.5f, j == row.deep_at ? 50.0f : row.base, 0.5f, 0.5f);
    }
    EXPECT_EQ(history_deepest_gr(*ui), row.deepest);
  }
}
