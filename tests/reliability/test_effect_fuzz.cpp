// SPDX-License-Identifier: ISC
// Tests the effect module, loaded as a host loads it, under hostile controls: NaN, infinities,
// the float extremes, denormals and values far outside every range, changed between blocks of 1
// to 8192 frames at rates from 1 Hz to 10 MHz, sometimes in place, with the bypass port connected
// or not. Audio and meters stay finite, and the gain stays between the deepest reduction and
// unity.
#include "fake_effect.hpp"
#include "parameters.hpp"
#include "port_map.hpp"
#include "private_shm.hpp"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace kelvorande;

namespace {

constexpr uint32_t MAX_BLOCK = 8192;
constexpr int      BLOCKS    = 250; // per rate

using Limits = std::numeric_limits<float>;

struct Fuzzer {
  std::mt19937 rng{ 20261221 };

  int   pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

  // A control value: a hostile one, one near or far outside the range, one inside, or any bits.
  float control(float lo, float hi)
  {
    static constexpr float HOSTILE[] = { Limits::quiet_NaN(),
                                         -Limits::quiet_NaN(),
                                         Limits::infinity(),
                                         -Limits::infinity(),
                                         Limits::max(),
                                         -Limits::max(),
                                         Limits::min(),
                                         Limits::denorm_min(),
                                         -0.0f,
                                         1e30f };
    switch (pick(4)) {
      case 0:
        return HOSTILE[pick(std::size(HOSTILE))];
      case 1:
        return uniform(-1e4f, 1e4f);
      case 2:
        return uniform(lo, hi);
      default: {
        const uint32_t bits = static_cast<uint32_t>(rng());
        float          v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
      }
    }
  }

  uint32_t block_size()
  {
    static constexpr uint32_t EDGES[] = { 1, 2, 3, 31, 64, 255, 256, 4095, 4096, 8191, 8192 };
    return pick(2) == 0 ? EDGES[pick(std::size(EDGES))]
                        : static_cast<uint32_t>(pick(static_cast<int>(MAX_BLOCK))) + 1;
  }

  // Finite audio: quiet, full scale, far above it, silence, or denormals.
  void audio(std::vector<float>& buffer, uint32_t frames)
  {
    const int   kind = pick(5);
    const float peak = kind == 0 ? 0.01f : kind == 1 ? 1.0f : kind == 2 ? 1000.0f : 0.0f;
    for (uint32_t i = 0; i < frames; ++i) {
      buffer[i] =
        kind == 4 ? Limits::denorm_min() * static_cast<float>(pick(3) - 1) : uniform(-peak, peak);
    }
  }
};

} // namespace

TEST(EffectModule, HostileControlsNeverGiveNonFiniteAudioAtAnyBlockSizeOrRate)
{
  REQUIRE_PRIVATE_SHM(); // the effect publishes its meters in the shared file
  test::EffectModule module;
  Fuzzer             fuzz;
  const float        min_gain = std::pow(10.0f, -parameter(PORT_AMOUNT).max / 20.0f) * 0.999f;

  for (double rate : { 1.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 1e7 }) {
    SCOPED_TRACE(::testing::Message() << rate << " Hz");
    test::HostedEffect fx(module, rate, MAX_BLOCK);
    ASSERT_NE(fx.handle(), nullptr);
    for (int block = 0; block < BLOCKS; ++block) {
      const uint32_t frames   = fuzz.block_size();
      const bool     in_place = fuzz.pick(4) == 0;
      for (uint32_t p = PORT_SOURCE_L; p <= PORT_KEY_R; ++p) {
        fuzz.audio(fx.audio(p), frames);
      }
      float* const out_l = fx.audio(in_place ? PORT_SOURCE_L : PORT_OUT_L).data();
      float* const out_r = fx.audio(in_place ? PORT_KEY_R : PORT_OUT_R).data();
      fx.connect(PORT_OUT_L, out_l);
      fx.connect(PORT_OUT_R, out_r);
      for (uint32_t p = PORT_THRESHOLD; p <= PORT_KEYPASS; ++p) {
        fx.set_control(p, fuzz.control(parameter(p).min, parameter(p).max));
      }
      fx.set_control(PORT_ENABLED,
                     fuzz.control(parameter(PORT_ENABLED).min, parameter(PORT_ENABLED).max));
      fx.connect(PORT_ENABLED, fuzz.pick(4) == 0 ? nullptr : &fx.controls()[PORT_ENABLED]);
      fx.run(frames);

      for (uint32_t i = 0; i < frames; ++i) {
        ASSERT_TRUE(std::isfinite(out_l[i]) && std::isfinite(out_r[i]))
          << "block " << block << " of " << frames << " frames, frame " << i;
      }
      for (uint32_t p : { PORT_KEY_LEVEL, PORT_OUT_LEVEL, PORT_GAIN }) {
        ASSERT_TRUE(std::isfinite(fx.control(p))) << "meter port " << p << ", block " << block;
      }
      ASSERT_GE(fx.control(PORT_GAIN), min_gain) << "block " << block;
      ASSERT_LE(fx.control(PORT_GAIN), 1.0f) << "block " << block;
    }
  }
}
