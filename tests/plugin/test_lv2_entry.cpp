// SPDX-License-Identifier: ISC
// Tests the built effect module as a host sees it: its one descriptor, the port map behind it,
// hostile control values, the host's bypass, in-place buffers and the meters it publishes on its
// ports, to the UI's file and to a UI in the same process, and the block counter beside them.
#include "fake_effect.hpp"
#include "instance_meters.hpp"
#include "meter_feed.hpp"
#include "parameters.hpp"
#include "port_map.hpp"
#include "private_shm.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits>
#include <lv2/core/lv2.h>
#include <string>
#include <vector>

using namespace kelvorande;
using kelvorande::test::HostedEffect;

namespace {

// The module as a host loads it, with its one descriptor.
class DuckerModule : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto entry = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(
      dlsym(module_.library, "lv2_descriptor"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(descriptor_, nullptr);
    EXPECT_EQ(entry(1), nullptr);
  }

  test::EffectModule    module_;
  const LV2_Descriptor* descriptor_ = module_.descriptor;
};

// Blocks of 10 ms at 48 kHz.
constexpr uint32_t FRAMES = 480;

// The meter file once the effect's writer thread has caught up with `fx`'s meter ports (a few
// milliseconds after its latest block).
MeterSnapshot meter_file_after(const HostedEffect& fx)
{
  return test::await_meter_file([&](const MeterSnapshot& s) {
    return s.key_level == fx.control(PORT_KEY_LEVEL) && s.out_level == fx.control(PORT_OUT_LEVEL) &&
           s.gain == fx.control(PORT_GAIN);
  });
}

} // namespace

TEST_F(DuckerModule, NamesTheEffectAndRefusesAnImpossibleRate)
{
  EXPECT_STREQ(descriptor_->URI, "urn:kelvorande-lv2:ducker");
  EXPECT_EQ(descriptor_->extension_data("http://lv2plug.in/ns/ext/state#interface"), nullptr);
  for (double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity() }) {
    EXPECT_EQ(descriptor_->instantiate(descriptor_, rate, "/", nullptr), nullptr) << rate;
  }
}

// Ports 0..5 are audio, 11..13 and 15 the meters: a loud key on 2 and 3 ducks the source on 0
// and 1 into 4 and 5, and the key peak, output peak, gain and source peak land on 11, 12, 13 and
// 15 and in the UI's meter file.
TEST_F(DuckerModule, DucksThroughItsPortsAndPublishesTheMeters)
{
  REQUIRE_PRIVATE_SHM();
  HostedEffect fx(module_, 48000.0, FRAMES);
  ASSERT_NE(fx.handle(), nullptr);
  fx.fill(PORT_SOURCE_L, 0.5f);
  fx.fill(PORT_SOURCE_R, -0.25f);
  fx.fill(PORT_KEY_L, 0.0f);
  fx.fill(PORT_KEY_R, -0.8f);
  fx.set_control(PORT_ATTACK, 0.5f);
  for (int i = 0; i < 20; ++i) {
    fx.run();
  }
  const float ducked = std::pow(10.0f, -15.0f / 20.0f);
  EXPECT_NEAR(fx.audio(PORT_OUT_L).back(), 0.5f * ducked, 1e-6f);
  EXPECT_NEAR(fx.audio(PORT_OUT_R).back(), -0.25f * ducked, 1e-6f);
  EXPECT_FLOAT_EQ(fx.control(PORT_KEY_LEVEL), 0.8f);
  EXPECT_NEAR(fx.control(PORT_OUT_LEVEL), 0.5f * ducked, 1e-6f);
  EXPECT_NEAR(fx.control(PORT_GAIN), ducked, 1e-6f);

  const MeterSnapshot snap = meter_file_after(fx);
  EXPECT_EQ(snap.key_level, fx.control(PORT_KEY_LEVEL));
  EXPECT_EQ(snap.out_level, fx.control(PORT_OUT_LEVEL));
  EXPECT_EQ(snap.gain, fx.control(PORT_GAIN));
  EXPECT_EQ(snap.source_level, 0.5f);
  EXPECT_EQ(fx.control(PORT_SOURCE_LEVEL), snap.source_level);

  // KeyPass (port 10) adds the key once its fade is over.
  fx.set_control(PORT_KEYPASS, 1.0f);
  fx.run();
  EXPECT_NEAR(fx.audio(PORT_OUT_R).back(), -0.25f * ducked - 0.8f, 1e-6f);
}

// Whatever the host puts on the control inputs, the outputs and meters stay finite and the gain
// stays between the deepest reduction and unity.
TEST_F(DuckerModule, KeepsEveryOutputFiniteForAnyControlValue)
{
  REQUIRE_PRIVATE_SHM();
  const float  nan      = std::numeric_limits<float>::quiet_NaN();
  const float  inf      = std::numeric_limits<float>::infinity();
  const float  values[] = { nan, inf, -inf, 1e30f, -1e30f, 0.0f, -0.0f, 1e-40f };
  HostedEffect fx(module_, 44100.0, FRAMES);
  ASSERT_NE(fx.handle(), nullptr);
  for (uint32_t p = PORT_SOURCE_L; p <= PORT_KEY_R; ++p) {
    for (uint32_t i = 0; i < FRAMES; ++i) {
      fx.audio(p)[i] = 0.9f * std::sin(0.05f * static_cast<float>(i * (p + 1)));
    }
  }
  const float min_gain = std::pow(10.0f, -parameter(PORT_AMOUNT).max / 20.0f) * 0.999f;
  auto        check    = [&](const char* what, float v) {
    fx.run();
    for (uint32_t p : { PORT_OUT_L, PORT_OUT_R }) {
      for (float x : fx.audio(p)) {
        ASSERT_TRUE(std::isfinite(x)) << what << " " << v;
      }
    }
    for (uint32_t p : { PORT_KEY_LEVEL, PORT_OUT_LEVEL, PORT_GAIN }) {
      ASSERT_TRUE(std::isfinite(fx.control(p))) << what << " " << v;
    }
    ASSERT_GE(fx.control(PORT_GAIN), min_gain) << what << " " << v;
    ASSERT_LE(fx.control(PORT_GAIN), 1.0f) << what << " " << v;
  };
  const std::array<float, PORT_COUNT> normal   = fx.controls();
  const uint32_t                      inputs[] = { PORT_THRESHOLD, PORT_AMOUNT,  PORT_ATTACK,
                                                   PORT_RELEASE,   PORT_KEYPASS, PORT_ENABLED };
  for (float v : values) {
    for (uint32_t port : inputs) {
      fx.set_control(port, v);
    }
    check("every control input", v);
    for (uint32_t port : inputs) {
      fx.controls() = normal;
      fx.set_control(port, v);
      check(("port " + std::to_string(port)).c_str(), v);
    }
  }
  const MeterSnapshot snap = meter_file_after(fx);
  EXPECT_TRUE(std::isfinite(snap.key_level) && std::isfinite(snap.gain));
}

// A host may hand the same buffers for input and output: the result is the same as with
// separate ones.
TEST_F(DuckerModule, ProcessesInPlace)
{
  REQUIRE_PRIVATE_SHM();
  HostedEffect separate(module_, 48000.0, FRAMES);
  HostedEffect in_place(module_, 48000.0, FRAMES);
  ASSERT_NE(separate.handle(), nullptr);
  ASSERT_NE(in_place.handle(), nullptr);
  for (HostedEffect* fx : { &separate, &in_place }) {
    for (uint32_t i = 0; i < FRAMES; ++i) {
      fx->audio(PORT_SOURCE_L)[i] = std::sin(0.01f * static_cast<float>(i));
      fx->audio(PORT_SOURCE_R)[i] = std::cos(0.01f * static_cast<float>(i));
      fx->audio(PORT_KEY_L)[i]    = i > 100 ? 0.5f : 0.0f;
      fx->audio(PORT_KEY_R)[i]    = 0.0f;
    }
    fx->set_control(PORT_KEYPASS, 1.0f);
  }
  in_place.connect(PORT_OUT_L, in_place.audio(PORT_SOURCE_L).data());
  in_place.connect(PORT_OUT_R, in_place.audio(PORT_KEY_R).data());
  separate.run();
  in_place.run();
  EXPECT_EQ(in_place.audio(PORT_SOURCE_L), separate.audio(PORT_OUT_L));
  EXPECT_EQ(in_place.audio(PORT_KEY_R), separate.audio(PORT_OUT_R));
}

// The bypass port (14), designated lv2:enabled: on above 0.5, and when NaN or not connected (it
// came after the first release, so older hosts leave it alone). Bypassed under a loud key, the
// output is the source and the gain meter shows unity; the other meters go on.
TEST_F(DuckerModule, BypassFollowsPort14AndPassesTheSourceThrough)
{
  REQUIRE_PRIVATE_SHM();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    bool        connected;
    float       value;
    bool        ducks;
  };
  const Row rows[] = {
    { "not connected", false, 0.0f, true },
    { "NaN", true, nan, true },
    { "1", true, 1.0f, true },
    { "0", true, 0.0f, false },
    { "0.4", true, 0.4f, false },
    { "0.6", true, 0.6f, true },
    { "-1e30", true, -1e30f, false },
    { "-inf", true, -inf, false },
    { "inf", true, inf, true },
    { "2", true, 2.0f, true },
  };
  const float ducked = std::pow(10.0f, -15.0f / 20.0f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HostedEffect fx(module_, 48000.0, FRAMES);
    ASSERT_NE(fx.handle(), nullptr);
    fx.fill(PORT_SOURCE_L, 0.5f);
    fx.fill(PORT_SOURCE_R, -0.25f);
    fx.fill(PORT_KEY_L, 0.8f);
    fx.set_control(PORT_ENABLED, row.value);
    if (!row.connected) {
      fx.connect(PORT_ENABLED, nullptr);
    }
    for (int i = 0; i < 20; ++i) {
      fx.run();
    }
    const float g = row.ducks ? ducked : 1.0f;
    EXPECT_NEAR(fx.audio(PORT_OUT_L).back(), 0.5f * g, 1e-6f);
    EXPECT_NEAR(fx.audio(PORT_OUT_R).back(), -0.25f * g, 1e-6f);
    EXPECT_NEAR(fx.control(PORT_GAIN), g, 1e-6f);
    EXPECT_FLOAT_EQ(fx.control(PORT_KEY_LEVEL), 0.8f);
  }
}

// A UI in the same process reads each instance's own meters through the descriptor's
// extension_data, whatever the other instances of the module do and whatever the file holds.
TEST_F(DuckerModule, OffersEachInstancesOwnMetersToAUiInTheSameProcess)
{
  REQUIRE_PRIVATE_SHM();
  const char* const others[] = { "urn:kelvorande-lv2:ducker#instanceMeter",
                                 "urn:kelvorande-lv2:ducker#instanceMetersX", "", nullptr };
  for (const char* other : others) {
    EXPECT_EQ(descriptor_->extension_data(other), nullptr) << (other ? other : "null");
  }
  const auto* meters =
    static_cast<const InstanceMetersInterface*>(descriptor_->extension_data(INSTANCE_METERS_URI));
  ASSERT_NE(meters, nullptr);
  ASSERT_NE(meters->read, nullptr);

  HostedEffect keyed(module_, 48000.0, FRAMES);
  HostedEffect silent(module_, 48000.0, FRAMES);
  ASSERT_NE(keyed.handle(), nullptr);
  ASSERT_NE(silent.handle(), nullptr);
  MeterSnapshot       got{ -1, -1, -1, -1 };
  const MeterSnapshot untouched = got;
  EXPECT_EQ(meters->read(keyed.handle(), &got), 0) << "no block processed yet";
  EXPECT_EQ(meters->read(nullptr, &got), 0);
  EXPECT_EQ(std::memcmp(&got, &untouched, sizeof got), 0);

  keyed.fill(PORT_SOURCE_L, 0.5f);
  keyed.fill(PORT_KEY_L, 0.8f);
  keyed.set_control(PORT_ATTACK, 0.5f);
  silent.fill(PORT_SOURCE_R, -0.3f);
  for (int i = 0; i < 20; ++i) {
    keyed.run();
    silent.run(); // the file now holds the silent one's meters
    if (i == 14) {
      // What the keyed one read so far includes its attack; from here on both are steady.
      ASSERT_EQ(meters->read(keyed.handle(), &got), 1);
      ASSERT_EQ(meters->read(silent.handle(), &got), 1);
    }
  }
  struct Row {
    const char*   what;
    HostedEffect& fx;
    float         source;
  } rows[] = { { "keyed", keyed, 0.5f }, { "silent", silent, 0.3f } };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_EQ(meters->read(r.fx.handle(), &got), 1);
    EXPECT_EQ(got.key_level, r.fx.control(PORT_KEY_LEVEL));
    EXPECT_EQ(got.out_level, r.fx.control(PORT_OUT_LEVEL));
    EXPECT_EQ(got.gain, r.fx.control(PORT_GAIN));
    EXPECT_EQ(got.source_level, r.source);
  }
  EXPECT_NEAR(keyed.control(PORT_GAIN), std::pow(10.0f, -15.0f / 20.0f), 1e-6f);
  EXPECT_EQ(silent.control(PORT_GAIN), 1.0f);
  EXPECT_EQ(meter_file_after(silent).gain, 1.0f);

  // Each read gets the blocks since the previous one: none at first, then a lone loud block
  // among quiet ones still shows, at its peak.
  got = untouched;
  EXPECT_EQ(meters->read(silent.handle(), &got), 0) << "no block since the previous read";
  EXPECT_EQ(std::memcmp(&got, &untouched, sizeof got), 0);
  silent.fill(PORT_KEY_R, 0.6f);
  silent.run();
  silent.fill(PORT_KEY_R, 0.0f);
  for (int i = 0; i < 3; ++i) {
    silent.run();
  }
  ASSERT_EQ(meters->read(silent.handle(), &got), 1);
  EXPECT_EQ(got.key_level, 0.6f);
  EXPECT_EQ(silent.control(PORT_KEY_LEVEL), 0.6f) << "the ports hold it too, for 40 ms";
}

// The meter ports and the file hold each block's peaks for 40 ms, so a host that reads the
// ports at 25 Hz, or the UI reading the file, sees a 2 ms key burst and a one-block swell of the
// source; from 45 ms on they show the quiet blocks again. Port 15 is optional, like 14.
TEST_F(DuckerModule, HoldsEachBlocksPeaksOnTheMeterPortsAndInTheFile)
{
  REQUIRE_PRIVATE_SHM();
  constexpr uint32_t BLOCK = 256; // 5.3 ms at 48 kHz
  const double       ms    = 1000.0 * BLOCK / 48000.0;
  for (const bool port15 : { true, false }) {
    SCOPED_TRACE(port15 ? "port 15 connected" : "port 15 not connected");
    HostedEffect fx(module_, 48000.0, BLOCK);
    ASSERT_NE(fx.handle(), nullptr);
    if (!port15) {
      fx.connect(PORT_SOURCE_LEVEL, nullptr);
    }
    fx.fill(PORT_SOURCE_L, 0.5f);
    for (int i = 0; i < 10; ++i) {
      fx.run();
    }
    fx.fill(PORT_SOURCE_L, 0.7f);
    std::fill_n(fx.audio(PORT_KEY_L).begin() + 100, 96, 0.9f); // 2 ms
    fx.run();
    fx.fill(PORT_SOURCE_L, 0.5f);
    fx.fill(PORT_KEY_L, 0.0f);
    for (int block = 1; block * ms < 60.0; ++block) {
      fx.run();
      const MeterSnapshot file = meter_file_after(fx);
      const bool          held = block * ms < 40.0, gone = block * ms >= 45.0;
      SCOPED_TRACE(testing::Message() << block * ms << " ms after the burst");
      if (held || gone) {
        EXPECT_EQ(file.key_level, held ? 0.9f : 0.0f);
        EXPECT_EQ(file.source_level, held ? 0.7f : 0.5f);
      }
      EXPECT_EQ(file.key_level, fx.control(PORT_KEY_LEVEL));
      EXPECT_EQ(file.out_level, fx.control(PORT_OUT_LEVEL));
      EXPECT_EQ(file.gain, fx.control(PORT_GAIN));
      if (port15) {
        EXPECT_EQ(file.source_level, fx.control(PORT_SOURCE_LEVEL));
      }
    }
  }
}

// The block counter (16) goes up by one with every run() that processes a block, from its
// maximum back to 0, and stands still while none is processed: for a UI in another process it
// tells the meters of a running effect from the last ones repeated. Optional, like 14 and 15.
TEST_F(DuckerModule, CountsEveryProcessedBlockOnPort16)
{
  REQUIRE_PRIVATE_SHM();
  HostedEffect fx(module_, 48000.0, 1);
  ASSERT_NE(fx.handle(), nullptr);
  fx.run();
  const float first = fx.control(PORT_BLOCKS);
  fx.run();
  EXPECT_EQ(fx.control(PORT_BLOCKS), first + 1.0f);
  fx.connect(PORT_OUT_L, nullptr);
  fx.run();
  EXPECT_EQ(fx.control(PORT_BLOCKS), first + 1.0f) << "no block processed, no count";
  fx.connect(PORT_OUT_L, fx.audio(PORT_OUT_L).data());

  const auto wrap   = static_cast<int>(parameter(PORT_BLOCKS).max) + 1;
  float      before = fx.control(PORT_BLOCKS);
  for (int i = 0; i < wrap; ++i) {
    fx.run();
    const float now = fx.control(PORT_BLOCKS);
    ASSERT_EQ(now, before == parameter(PORT_BLOCKS).max ? 0.0f : before + 1.0f) << i;
    before = now;
  }
  EXPECT_EQ(before, first + 1.0f) << "a whole turn comes back to where it was";

  fx.connect(PORT_BLOCKS, nullptr);
  fx.run();
  EXPECT_TRUE(std::isfinite(fx.audio(PORT_OUT_L)[0])) << "runs without the port";
}
