// SPDX-License-Identifier: ISC
// Tests the hold behind the meter ports and the file: at any block size and rate, each block's
// peaks (and its gain, at the lowest) show for at least 40 ms and are gone within 45 ms, falling
// to what the newer blocks hold rather than to the latest block alone.
#include "peak_hold.hpp"

#include <gtest/gtest.h>

using kelvorande::MeterSnapshot;
using kelvorande::ducker::PeakHold;

namespace {

constexpr MeterSnapshot QUIET{ 0.1f, 0.2f, 0.9f, 0.3f };
constexpr MeterSnapshot LOUD{ 0.8f, 0.7f, 0.25f, 0.6f }; // every value beyond QUIET's
constexpr MeterSnapshot MID{ 0.5f, 0.4f, 0.5f, 0.45f };  // between the two

testing::AssertionResult shows(const MeterSnapshot& got, const MeterSnapshot& want)
{
  if (got.key_level == want.key_level && got.out_level == want.out_level && got.gain == want.gain &&
      got.source_level == want.source_level) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "shows key " << got.key_level << ", gain " << got.gain << " instead of key "
         << want.key_level << ", gain " << want.gain;
}

} // namespace

// A loud block, a middling one 20 ms later, then quiet ones: until 40 ms after the loud block the
// meters show it; from 45 ms on the middling one, until 40 to 45 ms after that; then quiet.
TEST(PeakHold, ShowsEachBlockForTheHoldThenWhatTheNewerBlocksHold)
{
  struct Row {
    double   rate;
    uint32_t frames;
  };
  const Row rows[] = { { 48000, 256 },  { 48000, 1 }, { 44100, 64 },
                       { 96000, 1000 }, { 8000, 33 }, { 22050, 2048 } };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.rate << " Hz, " << row.frames << "-frame blocks");
    PeakHold   hold(row.rate);
    const auto ms = [&](uint64_t frames) {
      return static_cast<double>(frames) * 1000.0 / row.rate;
    };
    uint64_t now = 0;
    auto     add = [&](const MeterSnapshot& m) {
      now += row.frames;
      return hold.add(m, row.frames);
    };
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(shows(add(QUIET), QUIET));
    }
    ASSERT_TRUE(shows(add(LOUD), LOUD));
    const uint64_t loud = now;
    while (ms(now + row.frames - loud) < 20.0) {
      add(QUIET);
    }
    add(MID);
    const uint64_t mid = now;
    while (ms(now - mid) < 100.0) {
      const MeterSnapshot got        = add(QUIET);
      const double        since_loud = ms(now - loud), since_mid = ms(now - mid);
      if (since_loud < 40.0) {
        ASSERT_TRUE(shows(got, LOUD)) << since_loud << " ms after the loud block";
      } else if (since_loud >= 45.0 && since_mid < 40.0) {
        ASSERT_TRUE(shows(got, MID)) << since_mid << " ms after the middling block";
      } else if (since_mid >= 45.0) {
        ASSERT_TRUE(shows(got, QUIET)) << since_mid << " ms after the middling block";
      }
    }
  }
}

// A block longer than the hold shows its own values at once, and the next one shows its own.
TEST(PeakHold, BlocksLongerThanTheHoldShowThemselvesAndResetForgets)
{
  PeakHold hold(48000);
  EXPECT_TRUE(shows(hold.add(LOUD, 8192), LOUD));
  EXPECT_TRUE(shows(hold.add(QUIET, 8192), QUIET));
  EXPECT_TRUE(shows(hold.add(LOUD, 256), LOUD));
  hold.reset();
  EXPECT_TRUE(shows(hold.add(QUIET, 256), QUIET));
}
