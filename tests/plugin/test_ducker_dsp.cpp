// SPDX-License-Identifier: ISC
// Tests the ducker's processing on synthetic signals: ducking and recovery times at several
// sample rates, the threshold, the detector's hold, KeyPass, the bypass, the block meters and
// settings that change while it runs.
#include "ducker_dsp.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <ostream>
#include <vector>

using namespace kelvorande::ducker;

namespace {

double to_db(double linear)
{
  return 20.0 * std::log10(linear);
}

double from_db(double db)
{
  return std::pow(10.0, db / 20.0);
}

// A key of `db` peak at `hz` during [on, off) seconds, silence elsewhere; starting at the crest.
std::vector<float> key_burst(double rate, double seconds, double on, double off, double db,
                             double hz)
{
  std::vector<float> key(static_cast<size_t>(seconds * rate));
  const auto         first = static_cast<size_t>(on * rate);
  const auto         last  = std::min(key.size(), static_cast<size_t>(off * rate));
  for (size_t i = first; i < last; ++i) {
    const double t = static_cast<double>(i - first) / rate;
    key[i]         = static_cast<float>(from_db(db) * std::cos(2.0 * std::numbers::pi * hz * t));
  }
  return key;
}

// Runs a unity DC source with `key` on both key channels in blocks of `block` frames; returns
// the applied gain per sample (the output itself, since the source is 1).
std::vector<float> gain_trace(DuckerDsp& dsp, const std::vector<float>& key, uint32_t block = 64)
{
  const std::vector<float> source(key.size(), 1.0f);
  std::vector<float>       out_l(key.size()), out_r(key.size());
  for (size_t at = 0; at < key.size(); at += block) {
    const auto n = static_cast<uint32_t>(std::min<size_t>(block, key.size() - at));
    dsp.process({ &source[at], &source[at] }, { &key[at], &key[at] }, { &out_l[at], &out_r[at] },
                n);
  }
  return out_l;
}

DuckerSettings settings(float threshold_db, float amount_db, float attack_ms, float release_ms)
{
  DuckerSettings s;
  s.threshold_db = threshold_db;
  s.amount_db    = amount_db;
  s.attack_ms    = attack_ms;
  s.release_ms   = release_ms;
  return s;
}

// Index of the first sample at or after `from` for which pred(gain) holds, or size().
template<class Pred>
size_t first_where(const std::vector<float>& g, size_t from, Pred pred)
{
  for (size_t i = from; i < g.size(); ++i) {
    if (pred(g[i])) {
      return i;
    }
  }
  return g.size();
}

} // namespace

struct TimingCase {
  double rate;
  float  attack_ms;
  float  release_ms;
};

void PrintTo(const TimingCase& c, std::ostream* os)
{
  *os << c.rate << " Hz, attack " << c.attack_ms << " ms, release " << c.release_ms << " ms";
}

class DuckingTimes : public ::testing::TestWithParam<TimingCase> {};

// The burst takes the gain down to the amount within a few attack times and, once the key's
// hold has run out, back up within a few release times; both time constants are the set ones at
// every sample rate.
TEST_P(DuckingTimes, FollowTheSetTimesAtEveryRate)
{
  const auto [rate, attack_ms, release_ms] = GetParam();
  const float  amount_db                   = 15.0f;
  const double on = 0.2, off = 0.2 + 0.1 + 10 * attack_ms / 1000.0;
  const double seconds = off + 0.2 + 22 * release_ms / 1000.0;

  DuckerDsp dsp(rate);
  dsp.set_settings(settings(-24.0f, amount_db, attack_ms, release_ms));
  const std::vector<float> g = gain_trace(dsp, key_burst(rate, seconds, on, off, -6.0, 1000.0));

  const auto   onset   = static_cast<size_t>(on * rate);
  const auto   end     = static_cast<size_t>(off * rate);
  const double ducked  = from_db(-amount_db);
  const double one_tau = ducked + (1.0 - ducked) * std::exp(-1.0); // 63 % of the way down

  EXPECT_TRUE(std::all_of(g.begin(), g.begin() + static_cast<long>(onset),
                          [](float x) { return x == 1.0f; }));

  // Attack: 63 % of the way after one time constant, within a sample and a half.
  const double tolerance = std::max(0.01, 1.5 / rate * 1000.0);
  const size_t down      = first_where(g, onset, [&](float x) { return x <= one_tau; });
  EXPECT_NEAR((static_cast<double>(down - onset) + 1.0) / rate * 1000.0, attack_ms,
              tolerance + attack_ms * 0.01);
  EXPECT_NEAR(to_db(g[onset + static_cast<size_t>(5 * attack_ms / 1000.0 * rate)]), -amount_db,
              0.3);
  EXPECT_NEAR(to_db(g[end - 1]), -amount_db, 1e-3);

  // Release: the gain starts rising once the hold is over (50 to 100 ms after the key ends) and
  // then goes 63 % of the way up in one release time.
  const size_t rise = first_where(g, end, [&](float x) { return x > ducked * 1.0001; });
  EXPECT_GE(static_cast<double>(rise - end) / rate, 0.049);
  EXPECT_LE(static_cast<double>(rise - end) / rate, 0.101);
  const double up_tau = 1.0 - (1.0 - ducked) * std::exp(-1.0);
  const size_t up     = first_where(g, rise, [&](float x) { return x >= up_tau; });
  EXPECT_NEAR((static_cast<double>(up - rise) + 1.0) / rate * 1000.0, release_ms,
              tolerance + release_ms * 0.01);
  EXPECT_NEAR(to_db(g[rise + static_cast<size_t>(5 * release_ms / 1000.0 * rate)]), 0.0, 0.1);
  EXPECT_EQ(g.back(), 1.0f); // arrived exactly, not creeping on towards it for ever
}

INSTANTIATE_TEST_SUITE_P(Rates, DuckingTimes,
                         ::testing::Values(TimingCase{ 44100, 10, 200 },
                                           TimingCase{ 48000, 10, 200 },
                                           TimingCase{ 96000, 10, 200 },
                                           TimingCase{ 44100, 0.5f, 10 },
                                           TimingCase{ 96000, 50, 1000 }));

// The key must exceed the threshold to duck; once it does, the gain stays down for the whole
// burst, even at 20 Hz, where the waveform's troughs last longest.
TEST(DuckingThreshold, DucksOnlyAboveItAndNeverChattersWithinAKeyCycle)
{
  struct Row {
    double key_db;
    double hz;
    bool   ducks;
  };
  const Row rows[] = {
    { -30.0, 1000.0, false }, { -24.5, 1000.0, false }, { -23.5, 1000.0, true },
    { -6.0, 20.0, true },     { -6.0, 1000.0, true },   { -23.5, 20.0, true },
  };
  const double rate = 48000.0;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.key_db << " dB at " << row.hz << " Hz");
    DuckerDsp dsp(rate);
    dsp.set_settings(settings(-24.0f, 20.0f, 1.0f, 10.0f));
    const std::vector<float> g =
      gain_trace(dsp, key_burst(rate, 1.5, 0.0, 1.5, row.key_db, row.hz));
    if (!row.ducks) {
      EXPECT_TRUE(std::all_of(g.begin(), g.end(), [](float x) { return x == 1.0f; }));
      continue;
    }
    // From 50 ms on (many attack times) the gain sits at the amount, with no release between
    // the key's peaks.
    const auto [lo, hi] = std::minmax_element(g.begin() + static_cast<long>(0.05 * rate), g.end());
    EXPECT_NEAR(to_db(*lo), -20.0, 0.01);
    EXPECT_NEAR(to_db(*hi), -20.0, 0.01);
  }
}

// KeyPass adds the key to the ducked source; switching it fades the key in over 10 ms.
TEST(KeyPass, AddsTheKeyToTheOutputWithoutAClick)
{
  const double       rate = 48000.0;
  const size_t       n    = 4800;
  std::vector<float> source_l(n), source_r(n), key_l(n), key_r(n), out_l(n), out_r(n);
  for (size_t i = 0; i < n; ++i) {
    source_l[i] = 0.25f * std::sin(0.01f * static_cast<float>(i));
    source_r[i] = -source_l[i];
    key_l[i]    = 0.5f;
    key_r[i]    = -0.4f;
  }
  auto run = [&](bool keypass) {
    DuckerDsp      dsp(rate);
    DuckerSettings s = settings(-24.0f, 12.0f, 10.0f, 200.0f);
    s.keypass        = keypass;
    dsp.set_settings(s);
    dsp.reset();
    dsp.process({ source_l.data(), source_r.data() }, { key_l.data(), key_r.data() },
                { out_l.data(), out_r.data() }, static_cast<uint32_t>(n));
    return dsp.gain();
  };

  // Off: the ducked source alone. On: the same plus the key, sample for sample.
  const float        g_off = run(false);
  std::vector<float> off_l = out_l, off_r = out_r;
  const float        g_on = run(true);
  EXPECT_EQ(g_off, g_on);
  for (size_t i = 0; i < n; ++i) {
    ASSERT_NEAR(out_l[i], off_l[i] + key_l[i], 1e-6f) << i;
    ASSERT_NEAR(out_r[i], off_r[i] + key_r[i], 1e-6f) << i;
  }

  // Switched on while running, the key comes in as a 10 ms ramp, not a step.
  DuckerDsp dsp(rate);
  std::fill(source_l.begin(), source_l.end(), 0.0f);
  dsp.set_settings(settings(-24.0f, 12.0f, 10.0f, 200.0f));
  dsp.process({ source_l.data(), source_l.data() }, { key_l.data(), key_l.data() },
              { out_l.data(), out_r.data() }, 480);
  EXPECT_EQ(out_l[479], 0.0f);
  DuckerSettings on = settings(-24.0f, 12.0f, 10.0f, 200.0f);
  on.keypass        = true;
  dsp.set_settings(on);
  dsp.process({ source_l.data(), source_l.data() }, { key_l.data(), key_l.data() },
              { out_l.data(), out_r.data() }, 960);
  float largest_step = out_l[0];
  for (size_t i = 1; i < 960; ++i) {
    largest_step = std::max(largest_step, std::fabs(out_l[i] - out_l[i - 1]));
  }
  EXPECT_LE(largest_step, 0.5f / 480.0f * 1.001f);
  EXPECT_NEAR(out_l[479], 0.5f, 1e-6f);
  EXPECT_EQ(out_l[959], 0.5f);
}

// The host's bypass, switched under a loud key with KeyPass on, also back before a glide is over:
// the gain glides to unity and the key fades out, then the output is the source exactly; coming
// back glides to the gain the key calls for by then. No sample steps the gain by more than the
// smoother or the glide would, and the meters go on with a gain of 1 while bypassed.
TEST(Bypass, GlidesOutAndBackWithoutAClick)
{
  const double rate  = 48000.0;
  const size_t glide = static_cast<size_t>(DuckerDsp::BYPASS_GLIDE_SECONDS * rate);
  const size_t n     = static_cast<size_t>(0.6 * rate);
  // The left channel carries the gain (a unity source, no key), the right one the key's share in
  // the output (no source, a key of 0.5).
  const std::vector<float> source_l(n, 1.0f), source_r(n, 0.0f), key_l(n, 0.0f), key_r(n, 0.5f);
  std::vector<float>       gain(n), key_mix(n);
  DuckerDsp                dsp(rate);
  DuckerSettings           s = settings(-24.0f, 24.0f, 10.0f, 200.0f);
  s.keypass                  = true;
  dsp.set_settings(s);
  dsp.reset();

  // Where the switch goes (in samples, at block edges): off, on mid-glide, off, on.
  struct Switch {
    size_t at;
    bool   enabled;
  };
  const Switch switches[] = {
    { 9600, false }, { 9600 + 128, true }, { 14400, false }, { 21600, true }
  };
  const uint32_t block = 32;
  for (size_t at = 0; at < n; at += block) {
    for (const Switch& sw : switches) {
      if (sw.at == at) {
        dsp.set_enabled(sw.enabled);
      }
    }
    const BlockMeters m = dsp.process({ &source_l[at], &source_r[at] }, { &key_l[at], &key_r[at] },
                                      { &gain[at], &key_mix[at] }, block);
    EXPECT_EQ(m.key_peak, 0.5f) << at;
    if (at >= 14400 + glide && at + block <= 21600) {
      EXPECT_EQ(m.gain, 1.0f) << at;
    }
  }

  const double ducked = from_db(-24.0);
  const double bound  = std::max(GainSmoother::coefficient(10.0, rate), 1.0 / glide) * 1.0001;
  for (size_t i = 1; i < n; ++i) {
    ASSERT_LE(std::fabs(gain[i] - gain[i - 1]), bound) << i;
    ASSERT_LE(std::fabs(key_mix[i] - key_mix[i - 1]), 0.5 / glide * 1.0001) << i;
  }
  EXPECT_NEAR(gain[9599], ducked, 1e-6);
  EXPECT_EQ(key_mix[9599], 0.5f);
  // Back on 128 samples into the glide: it turns round and goes back down from where it was.
  EXPECT_GT(gain[9600 + 127], gain[9599]);
  EXPECT_LT(gain[9600 + 127], 1.0f);
  EXPECT_NEAR(gain[14399], ducked, 1e-6);
  // Bypassed: the first sample already moves, and after the glide the output is the source.
  EXPECT_GT(gain[14400], gain[14399]);
  EXPECT_LT(gain[14400 + glide - 2], 1.0f);
  for (size_t i = 14400 + glide; i < 21600; ++i) {
    ASSERT_EQ(gain[i], source_l[i]) << i;
    ASSERT_EQ(key_mix[i], source_r[i]) << i;
  }
  // Back on: within the glide, the gain the held key calls for and the key at full share.
  EXPECT_LT(gain[21600], 1.0f);
  EXPECT_NEAR(gain[21600 + glide], ducked, 1e-6);
  EXPECT_EQ(key_mix[21600 + glide], 0.5f);
  EXPECT_NEAR(dsp.gain(), ducked, 1e-6);
}

// A block's meters: the peaks of the key, the output and the source over both channels, signs
// ignored, and the gain after the block's last sample.
TEST(BlockMeters, HoldTheBlocksPeaksAndItsFinalGain)
{
  DuckerDsp dsp(48000.0);
  dsp.set_settings(settings(-24.0f, 6.0f, 1.0f, 100.0f));
  float             source_l[4] = { 0.1f, -0.9f, 0.2f, 0.0f };
  float             source_r[4] = { 0.3f, 0.0f, -0.4f, 0.5f };
  float             key_l[4]    = { 0.0f, 0.2f, -0.7f, 0.1f };
  float             key_r[4]    = { 0.6f, 0.0f, 0.0f, -0.3f };
  float             out_l[4], out_r[4];
  const BlockMeters m = dsp.process({ source_l, source_r }, { key_l, key_r }, { out_l, out_r }, 4);

  EXPECT_FLOAT_EQ(m.key_peak, 0.7f);
  EXPECT_FLOAT_EQ(m.source_peak, 0.9f);
  float out_peak = 0.0f;
  for (int i = 0; i < 4; ++i) {
    out_peak = std::max({ out_peak, std::fabs(out_l[i]), std::fabs(out_r[i]) });
  }
  EXPECT_FLOAT_EQ(m.out_peak, out_peak);
  EXPECT_FLOAT_EQ(m.gain, dsp.gain());
  EXPECT_FLOAT_EQ(m.gain, out_r[3] / source_r[3]);
  EXPECT_LT(m.gain, 1.0f);

  const BlockMeters empty =
    dsp.process({ source_l, source_r }, { key_l, key_r }, { out_l, out_r }, 0);
  EXPECT_EQ(empty.key_peak, 0.0f);
  EXPECT_EQ(empty.gain, m.gain);
}

// Whatever a setting jumps to, the gain glides: no sample moves it by more than the smoother's
// step, so a change of setting never clicks.
TEST(SettingChanges, NeverStepTheGain)
{
  const double             rate = 48000.0;
  const std::vector<float> key  = key_burst(rate, 0.2, 0.0, 0.2, -12.0, 300.0);
  DuckerDsp                dsp(rate);
  const DuckerSettings     steps[] = {
    settings(-24.0f, 15.0f, 10.0f, 200.0f), settings(-24.0f, 48.0f, 10.0f, 200.0f),
    settings(-24.0f, 0.0f, 10.0f, 200.0f),  settings(-6.0f, 48.0f, 10.0f, 200.0f),
    settings(-72.0f, 48.0f, 0.5f, 10.0f),   settings(0.0f, 48.0f, 0.5f, 10.0f),
  };
  float previous = 1.0f;
  for (const DuckerSettings& s : steps) {
    dsp.set_settings(s);
    const double bound = std::max(GainSmoother::coefficient(s.attack_ms, rate),
                                  GainSmoother::coefficient(s.release_ms, rate));
    for (float g : gain_trace(dsp, key)) {
      ASSERT_LE(std::fabs(g - previous), bound * 1.0001) << s.threshold_db << " " << s.amount_db;
      previous = g;
    }
  }
}

// Hostile input on the key: NaN and denormals count as silence and leave nothing behind.
TEST(KeyDetector, IgnoresNaNAndDenormals)
{
  KeyDetector detector;
  detector.set_sample_rate(1000.0); // a hold of 50 samples
  EXPECT_EQ(detector.process(0.5f), 0.5f);
  for (int i = 0; i < 49; ++i) {
    EXPECT_EQ(detector.process(std::numeric_limits<float>::quiet_NaN()), 0.5f) << i;
  }
  EXPECT_EQ(detector.process(1e-30f), 0.0f); // the held window was all NaN: nothing to hold
  EXPECT_EQ(detector.process(1e-30f), 0.0f);
  EXPECT_EQ(detector.process(0.25f), 0.25f);
}

TEST(Settings, ClampToTheirRangesAndTreatNaNAsTheDefault)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    float threshold, amount, attack, release, keypass;
    float want_threshold, want_amount, want_attack, want_release;
    bool  want_keypass;
  };
  const Row rows[] = {
    { -30, 6, 5, 50, 1, -30, 6, 5, 50, true },
    { nan, nan, nan, nan, nan, -24, 15, 10, 200, false },
    { inf, inf, inf, inf, inf, 0, 48, 200, 2000, true },
    { -inf, -inf, -inf, -inf, -inf, -72, 0, 0.5f, 10, false },
    { 10, -3, 0, 0, 0.5f, 0, 0, 0.5f, 10, false },
    { -100, 60, 1e9f, 1e9f, 0.51f, -72, 48, 200, 2000, true },
  };
  for (const Row& r : rows) {
    const DuckerSettings s =
      settings_from_ports(&r.threshold, &r.amount, &r.attack, &r.release, &r.keypass);
    EXPECT_EQ(s.threshold_db, r.want_threshold);
    EXPECT_EQ(s.amount_db, r.want_amount);
    EXPECT_EQ(s.attack_ms, r.want_attack);
    EXPECT_EQ(s.release_ms, r.want_release);
    EXPECT_EQ(s.keypass, r.want_keypass);
  }
  EXPECT_EQ(settings_from_ports(nullptr, nullptr, nullptr, nullptr, nullptr), DuckerSettings{});
}
