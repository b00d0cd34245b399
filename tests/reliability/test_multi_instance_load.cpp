// SPDX-License-Identifier: ISC
// Tests eight instances pumping at once, each on its own UI thread and through the host's idle
// calls, each backed by an effect instance of its own (one module, as a host loads it) that runs
// on its own settings and key level, while one of them is being dragged: every instance draws its
// own values and no other's, and only the dragged one writes to its host.
#include "fake_effect.hpp"
#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meter_feed.hpp"
#include "pixels.hpp"
#include "port_map.hpp"
#include "private_shm.hpp"
#include "render/canvas.hpp"
#include "state/history.hpp"
#include "x_events.hpp"
#include "xvfb.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

constexpr size_t INSTANCES = 8;
constexpr double SCALE     = 2.0; // the default: lines 2.4 pixels wide cover whole pixel rows

// Instance i's own values: lines, KeyPass and KEY bar all differ from every other instance's.
struct Own {
  float threshold_db, amount_db, keypass, key_level;
};

Own own_values(size_t i)
{
  return { -6.0f - 8.0f * static_cast<float>(i), 3.0f + 5.0f * static_cast<float>(i),
           static_cast<float>(i % 2), 0.1f * static_cast<float>(i + 1) };
}

// The effect runs one block on the instance's own settings and key; the host hands the settings
// and the effect's meter outputs to the UI as port events.
void run_own(HostedEffect& fx, const HostedUi& ui, const Own& v)
{
  fx.set_control(PORT_THRESHOLD, v.threshold_db);
  fx.set_control(PORT_AMOUNT, v.amount_db);
  fx.set_control(PORT_KEYPASS, v.keypass);
  fx.set_inputs(0.5f, v.key_level);
  fx.run();
  ui.port_event(PORT_THRESHOLD, v.threshold_db);
  ui.port_event(PORT_AMOUNT, v.amount_db);
  ui.port_event(PORT_KEYPASS, v.keypass);
  for (uint32_t port = PORT_KEY_LEVEL; port <= PORT_GAIN; ++port) {
    ui.port_event(port, fx.control(port));
  }
}

// The off-screen image at logical (x, y), read under the instance's lock, so between frames.
struct Probe {
  UiInstance& ui;
  explicit Probe(UiInstance& instance)
    : ui(instance)
  {
    pthread_mutex_lock(&ui.lock);
  }
  ~Probe() { pthread_mutex_unlock(&ui.lock); }
  uint32_t at(double x, double y) const
  {
    return image_pixel(ui.img_surface, static_cast<int>(std::floor(x * SCALE)),
                       static_cast<int>(std::floor(y * SCALE)));
  }
};

// Eight UIs, each with an effect instance of its own. The effects first: the UIs go before them,
// as hosts release them.
struct Instances {
  EffectModule                               effects;
  std::vector<std::unique_ptr<HostedEffect>> fx;
  std::array<Features, INSTANCES>            features;
  UiModule                                   module;
  std::array<WriteRecorder, INSTANCES>       recorders;
  std::vector<std::unique_ptr<HostedUi>>     uis;

  void open()
  {
    for (size_t i = 0; i < INSTANCES; ++i) {
      fx.push_back(std::make_unique<HostedEffect>(effects));
      uis.push_back(
        std::make_unique<HostedUi>(module, &recorders[i], fx[i]->add_access(features[i]).get()));
      ASSERT_NE(uis.back()->handle(), nullptr);
    }
  }
  UiInstance& instance(size_t i) const { return *static_cast<UiInstance*>(uis[i]->handle()); }
  // Every effect runs a block on its own values and hands them to its UI.
  void run_all() const
  {
    for (size_t i = 0; i < INSTANCES; ++i) {
      run_own(*fx[i], *uis[i], own_values(i));
    }
  }
};

// Instance 0's Release knob (centre 862, 148) is dragged for a while as every instance runs and
// pumps, then released; true once the UI has handled the release.
bool drag_while_all_run(Display* dpy, const Instances& all)
{
  const Window dragged = all.uis[0]->window();
  send_button(dpy, dragged, true, static_cast<int>(862 * SCALE), static_cast<int>(148 * SCALE));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int round = 0; round < 400 && std::chrono::steady_clock::now() < until; ++round) {
    for (size_t i = 0; i < INSTANCES; ++i) {
      run_own(*all.fx[i], *all.uis[i], own_values(i));
      EXPECT_EQ(all.uis[i]->idle(), 0);
    }
    send_motion(dpy, dragged, static_cast<int>(862 * SCALE),
                static_cast<int>((148 + round % 80 - 40) * SCALE));
  }
  send_button(dpy, dragged, false, 0, 0);
  XSync(dpy, False);
  // Once the release is handled every motion before it is; the next idle delivers their writes.
  auto dragging = [&] {
    UiInstance& ui = all.instance(0);
    pthread_mutex_lock(&ui.lock);
    const bool on = ui.drag_mode != 0;
    pthread_mutex_unlock(&ui.lock);
    return on;
  };
  return idle_until(*all.uis[0], [&] { return !dragging(); });
}

// Instance i's frame shows its own lines, KeyPass and KEY bar, and none of the other lines.
void expect_own_picture(const Probe& image, size_t i)
{
  // Its own lines, at x 600 where no label or tag is drawn.
  EXPECT_TRUE(pixel_is(image.at(600, db_to_y(own_values(i).threshold_db)), COL_THRESHOLD));
  EXPECT_TRUE(pixel_is(image.at(600, gr_to_y(own_values(i).amount_db)), COL_AMOUNT));
  for (size_t j = 0; j < INSTANCES; ++j) {
    if (j != i) {
      EXPECT_FALSE(pixel_is(image.at(600, db_to_y(own_values(j).threshold_db)), COL_THRESHOLD, 20))
        << "instance " << j << "'s threshold line";
      EXPECT_FALSE(pixel_is(image.at(600, gr_to_y(own_values(j).amount_db)), COL_AMOUNT, 20))
        << "instance " << j << "'s amount line";
    }
  }
  // Its own KeyPass state, inside the button away from its text.
  EXPECT_TRUE(pixel_is(image.at(808, 205), i % 2 != 0 ? COL_KEYPASS_ON : COL_WELL));
  // Its own KEY bar: filled up to 46 + 714 * level, the well beyond.
  const double end = PLOT_X + PLOT_W * own_values(i).key_level;
  EXPECT_TRUE(pixel_is(image.at(end - 3, KEY_BAR_Y + 9), COL_KEY));
  EXPECT_TRUE(pixel_is(image.at(end + 3, KEY_BAR_Y + 9), COL_WELL));
}

// Only the dragged instance wrote, only its Release port, always within 10..2000 ms.
void expect_only_the_dragged_wrote(const Instances& all)
{
  const auto writes = all.recorders[0].writes();
  EXPECT_FALSE(writes.empty());
  for (const RecordedWrite& w : writes) {
    ASSERT_EQ(w.port, 9u);
    ASSERT_TRUE(w.value >= 10.0f && w.value <= 2000.0f) << w.value;
  }
  EXPECT_EQ(relaxed_load(all.instance(0).release_ms), writes.back().value);
  for (size_t i = 1; i < INSTANCES; ++i) {
    EXPECT_TRUE(all.recorders[i].writes().empty()) << "instance " << i;
    EXPECT_EQ(relaxed_load(all.instance(i).release_ms), 200.0f) << "instance " << i;
  }
}

} // namespace

TEST(MultiInstanceLoad, EightInstancesEachDrawTheirOwnValues)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  unsetenv("KELVORANDE_UI_SCALE");
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    Instances all;
    all.open();
    if (!HasFatalFailure()) {
      EXPECT_TRUE(drag_while_all_run(dpy, all));
      // Every effect's last block first: the shared file now holds the last instance's meters.
      all.run_all();
      for (size_t i = 0; i < INSTANCES; ++i) {
        SCOPED_TRACE(::testing::Message() << "instance " << i);
        idle_full_cycle(*all.uis[i]); // a whole frame with the final values; writes delivered
        const Probe       image(all.instance(i));
        const UiInstance& ui = all.instance(i);
        // Its own effect's key level, not that of the effect that ran last.
        EXPECT_EQ(ui.hist[SERIES_KEY][history_slot(ui, ui.hist_count - 1)],
                  own_values(i).key_level);
        expect_own_picture(image, i);
      }
      expect_only_the_dragged_wrote(all);
    }
  }
  XCloseDisplay(dpy);
}
