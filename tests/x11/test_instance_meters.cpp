// SPDX-License-Identifier: ISC
// Tests two duckers in one process, the effect module loaded once: A ducks under a loud key, B
// passes its source with a silent key. With instance-access and data-access each UI shows its own
// instance's meters in its history and bars, and silence once its instance stops; without them
// each UI shows its own instance's ports while the host forwards them, and otherwise the shared
// file, that is whichever instance ran last.
#include "fake_effect.hpp"
#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meter_feed.hpp"
#include "meters/gain_reduction.hpp"
#include "meters/meter_step.hpp"
#include "pixels.hpp"
#include "port_map.hpp"
#include "private_shm.hpp"
#include "render/canvas.hpp"
#include "state/history.hpp"
#include "xvfb.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>
#include <thread>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

constexpr double SCALE  = 2.0;
constexpr int    ROUNDS = 150;
constexpr int    NEWEST = 100; // history samples checked, newest first

// The effects before the UIs, so the UIs are released first, as hosts do.
struct TwoDuckers {
  EffectModule              effects;
  UiModule                  uis;
  HostedEffect              a{ effects }, b{ effects };
  Features                  features_a, features_b;
  WriteRecorder             recorder_a, recorder_b;
  std::unique_ptr<HostedUi> ui_a, ui_b;

  explicit TwoDuckers(bool with_access)
  {
    a.set_inputs(0.5f, 0.8f); // the key 0.8 (-1.9 dB) is far above -24 dB: 15 dB of reduction
    a.set_control(PORT_ATTACK, 0.5f); // a short attack, so it settles within a few blocks
    b.set_inputs(0.3f, 0.0f);
    if (with_access) {
      a.add_access(features_a);
      b.add_access(features_b);
    }
    ui_a = std::make_unique<HostedUi>(uis, &recorder_a, features_a.get());
    ui_b = std::make_unique<HostedUi>(uis, &recorder_b, features_b.get());
  }

  // What a host's audio and UI threads do in turn; the UIs' own threads pump meanwhile. Each UI
  // takes a full cycle (a meter step) after the runs: an idle call too soon after the latest
  // full cycle only drains events.
  void round()
  {
    a.run();
    b.run();
    idle_full_cycle(*ui_a);
    idle_full_cycle(*ui_b);
  }
};

UiInstance& instance(const HostedUi& ui)
{
  return *static_cast<UiInstance*>(ui.handle());
}

// The UI's newest history samples and its bars, read under its lock (between two frames), hold
// the meters `m`: for A's a KEY bar filled to 0.8 and a GR bar to 15 dB, for B's or silence both
// empty.
void expect_shows(const HostedUi& hosted, const MeterSnapshot& m, const char* what,
                  int newest = NEWEST)
{
  SCOPED_TRACE(what);
  UiInstance& ui      = instance(hosted);
  const bool  ducking = m.gain < 0.5f;
  pthread_mutex_lock(&ui.lock);
  if (ui.hist_count < newest) {
    pthread_mutex_unlock(&ui.lock); // or the cleanup waits for it forever
    FAIL() << ui.hist_count << " history samples";
  }
  int wrong = 0;
  for (int k = ui.hist_count - newest; k < ui.hist_count; ++k) {
    const int slot = history_slot(ui, k);
    wrong += std::fabs(ui.hist[SERIES_KEY][slot] - m.key_level) > 1e-4f ||
             std::fabs(ui.hist[SERIES_GR][slot] - gain_reduction_db(m.gain)) > 0.01f ||
             std::fabs(ui.hist[SERIES_SOURCE][slot] - m.source_level) > 1e-4f ||
             std::fabs(ui.hist[SERIES_OUT][slot] - m.out_level) > 1e-4f;
  }
  EXPECT_EQ(wrong, 0) << "of the newest " << newest << " samples";
  auto at = [&](double x, double y) {
    return image_pixel(ui.img_surface, static_cast<int>(std::floor(x * SCALE)),
                       static_cast<int>(std::floor(y * SCALE)));
  };
  const double key_end = PLOT_X + PLOT_W * 0.8;           // 617
  const double gr_end  = PLOT_X + PLOT_W * 15.0 / GR_MAX; // 269
  const double gr_y    = GR_BAR_Y + GR_BAR_H / 2;
  EXPECT_TRUE(pixel_is(at(60, KEY_BAR_Y + 9), ducking ? COL_KEY : COL_WELL)) << "KEY bar start";
  EXPECT_TRUE(pixel_is(at(key_end - 3, KEY_BAR_Y + 9), ducking ? COL_KEY : COL_WELL));
  EXPECT_TRUE(pixel_is(at(key_end + 3, KEY_BAR_Y + 9), COL_WELL)) << "beyond the key's level";
  EXPECT_TRUE(pixel_is(at(60, gr_y), ducking ? COL_GR : COL_WELL)) << "GR bar start";
  EXPECT_TRUE(pixel_is(at(gr_end - 8, gr_y), ducking ? COL_GR : COL_WELL)) << "GR near 15 dB";
  EXPECT_TRUE(pixel_is(at(gr_end + 8, gr_y), COL_WELL)) << "GR beyond 15 dB";
  pthread_mutex_unlock(&ui.lock);
}

} // namespace

TEST(InstanceMeters, EachUiShowsItsOwnInstance)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread or writes the file
  unsetenv("KELVORANDE_UI_SCALE");
  TwoDuckers session(true);
  ASSERT_NE(session.ui_a->handle(), nullptr);
  ASSERT_NE(session.ui_b->handle(), nullptr);
  for (int i = 0; i < ROUNDS; ++i) {
    session.round();
  }
  ASSERT_NEAR(session.a.control(PORT_GAIN), std::pow(10.0f, -15.0f / 20.0f), 1e-4f) << "A ducks";
  ASSERT_EQ(session.b.control(PORT_GAIN), 1.0f) << "B does not";
  expect_shows(*session.ui_a, session.a.expected_meters(), "UI A");
  expect_shows(*session.ui_b, session.b.expected_meters(), "UI B");
}

// Without the features the file is the only feed: the instance that ran last is on both.
TEST(InstanceMeters, WithoutAccessBothUisReadTheFile)
{
  REQUIRE_PRIVATE_SHM();
  unsetenv("KELVORANDE_UI_SCALE");
  TwoDuckers session(false);
  ASSERT_NE(session.ui_a->handle(), nullptr);
  ASSERT_NE(session.ui_b->handle(), nullptr);
  for (int i = 0; i < ROUNDS; ++i) {
    session.round();
  }
  // Once the effect's writer thread has put B's last block in the file, each UI's next full
  // cycle takes B's meters into its newest sample and frame; it may have read A's before.
  await_meter_file([&](const MeterSnapshot& m) { return m.gain == session.b.control(PORT_GAIN); });
  idle_full_cycle(*session.ui_a);
  idle_full_cycle(*session.ui_b);
  expect_shows(*session.ui_a, session.b.expected_meters(), "UI A", 1);
  expect_shows(*session.ui_b, session.b.expected_meters(), "UI B", 1);
}

namespace {

// What a host does that runs each UI apart from its effect: it forwards the instance's four
// meter ports to its own UI.
void forward_ports(const HostedEffect& fx, const HostedUi& ui)
{
  for (uint32_t port : { PORT_KEY_LEVEL, PORT_OUT_LEVEL, PORT_GAIN, PORT_SOURCE_LEVEL }) {
    ui.port_event(port, fx.control(port));
  }
}

} // namespace

// Without the features but with the ports forwarded 30 times a second, each UI shows its own
// instance, while the file holds one instance and then the other. Once the ports stop for
// 250 ms, the file is the feed again.
TEST(InstanceMeters, OutOfProcessEachUiShowsItsOwnInstanceThroughItsPorts)
{
  REQUIRE_PRIVATE_SHM();
  unsetenv("KELVORANDE_UI_SCALE");
  TwoDuckers session(false);
  ASSERT_NE(session.ui_a->handle(), nullptr);
  ASSERT_NE(session.ui_b->handle(), nullptr);
  for (int i = 0; i < 40; ++i) {
    HostedEffect& last  = i % 2 == 0 ? session.a : session.b; // its meters stay in the file
    HostedEffect& other = i % 2 == 0 ? session.b : session.a;
    for (int block = 0; block < 6; ++block) { // 32 ms of audio
      other.run();
      last.run();
    }
    forward_ports(session.a, *session.ui_a);
    forward_ports(session.b, *session.ui_b);
    idle_full_cycle(*session.ui_a);
    idle_full_cycle(*session.ui_b);
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
  expect_shows(*session.ui_a, session.a.expected_meters(), "UI A", 20);
  expect_shows(*session.ui_b, session.b.expected_meters(), "UI B", 20);

  session.a.run();
  session.b.run(); // the file now holds B's meters
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  idle_full_cycle(*session.ui_a);
  expect_shows(*session.ui_a, session.b.expected_meters(), "UI A, the ports silent", 1);
}

// With access to its own instance, a UI whose instance stops running (a host's Activate switch)
// shows silence in its bars and history after 250 ms, and the live meters with the next block.
TEST(InstanceMeters, AStoppedInstanceShowsSilenceThenItsNextBlock)
{
  REQUIRE_PRIVATE_SHM();
  unsetenv("KELVORANDE_UI_SCALE");
  TwoDuckers session(true);
  ASSERT_NE(session.ui_a->handle(), nullptr);
  for (int i = 0; i < ROUNDS; ++i) {
    session.round();
  }
  expect_shows(*session.ui_a, session.a.expected_meters(), "running");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  idle_full_cycle(*session.ui_a);
  expect_shows(*session.ui_a, SILENCE, "stopped for 300 ms", 1);
  session.a.run();
  idle_full_cycle(*session.ui_a);
  expect_shows(*session.ui_a, session.a.expected_meters(), "running again", 1);
}
