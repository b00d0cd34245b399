// SPDX-License-Identifier: ISC
// Tests pointer interaction through the ABI with real pointer events (XTest) at two scales: drags
// write the right ports, a click without motion writes nothing, the wheel toggles KeyPass, a close
// request mid-queue still lets the cycle finish, writes reach the host on its own thread, and a
// drag cut off by closing still ends its gesture.
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "host/instance.hpp"
#include "input/drag.hpp"
#include "pixels.hpp"
#include "x_events.hpp"
#include "xvfb.hpp"

#include <X11/extensions/XTest.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

struct PortValue {
  uint32_t port;
  float    value;
};

// The test's own connection drives the pointer; the window sits at the root's origin with no
// window manager, so root and window coordinates agree. The connection lasts the whole suite:
// when its last client leaves, the X server resets and refuses connections meanwhile.
struct PointerEvents : ::testing::TestWithParam<const char*> {
  static inline Display*    dpy = nullptr;
  UiModule                  module;
  WriteRecorder             recorder;
  std::unique_ptr<HostedUi> ui;
  double                    scale = 0;

  static void SetUpTestSuite() { dpy = XOpenDisplay(nullptr); }
  static void TearDownTestSuite()
  {
    if (dpy != nullptr) {
      XCloseDisplay(dpy);
      dpy = nullptr;
    }
  }

  void SetUp() override
  {
    setenv("KELVORANDE_UI_SCALE", GetParam(), 1);
    scale = std::strtod(GetParam(), nullptr);
    ASSERT_NE(dpy, nullptr);
    int ev = 0, err = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(dpy, &ev, &err, &major, &minor));
    ui = std::make_unique<HostedUi>(module, &recorder, nullptr);
    ASSERT_NE(ui->handle(), nullptr);
    int    x = -1, y = -1;
    Window child;
    ASSERT_TRUE(
      XTranslateCoordinates(dpy, ui->window(), DefaultRootWindow(dpy), 0, 0, &x, &y, &child));
    ASSERT_EQ(x, 0);
    ASSERT_EQ(y, 0);
  }

  void TearDown() override
  {
    if (dpy != nullptr) {
      XTestFakeButtonEvent(dpy, 1, False, CurrentTime); // never leave a button held
      XSync(dpy, False);
    }
    ui.reset();
    unsetenv("KELVORANDE_UI_SCALE");
  }

  UiInstance& instance() const { return *static_cast<UiInstance*>(ui->handle()); }

  int  px(double logical) const { return static_cast<int>(std::lround(logical * scale)); }
  void move(double x, double y, bool sync = true)
  {
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), px(x), px(y), CurrentTime);
    if (sync) {
      XSync(dpy, False);
    }
  }
  void button(unsigned int number, bool down, bool sync = true)
  {
    XTestFakeButtonEvent(dpy, number, down ? True : False, CurrentTime);
    if (sync) {
      XSync(dpy, False);
    }
  }
  void click(unsigned int number = 1, bool sync = true)
  {
    button(number, true, sync);
    button(number, false, sync);
  }

  bool idle_until_writes(size_t n)
  {
    return idle_until(*ui, [&] { return recorder.writes().size() >= n; });
  }

  void expect_writes(const std::vector<PortValue>& expected)
  {
    ASSERT_TRUE(idle_until_writes(expected.size()));
    const std::vector<RecordedWrite> got = recorder.writes();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].port, expected[i].port) << "write " << i;
      EXPECT_FLOAT_EQ(got[i].value, expected[i].value) << "write " << i;
      EXPECT_EQ(got[i].size, 4u);
      EXPECT_EQ(got[i].format, 0u);
    }
  }
};

} // namespace

TEST_P(PointerEvents, KnobAndLineDragsWriteTheirPorts)
{
  // Threshold knob: up 10, up 60 (clamped), back to 40 above the press.
  move(802, 62);
  button(1, true);
  move(802, 52);
  move(802, 2);
  move(802, 22);
  button(1, false);
  // Release knob up 30.
  move(862, 148);
  button(1, true);
  move(862, 118);
  button(1, false);
  // The threshold line, now at -4.8 dB (y 38.4): dragged to y 100, then 184.
  move(400, 40);
  button(1, true);
  move(400, 100);
  move(400, 184);
  button(1, false);
  // The amount line at 310, dragged to 240.
  move(400, 310);
  button(1, true);
  move(400, 240);
  button(1, false);
  expect_writes({ { 6, -19.2f },
                  { 6, 0.0f },
                  { 6, -4.8f },
                  { 9, 598.0f },
                  { 6, -18.0f },
                  { 6, -36.0f },
                  { 7, 40.0f } });
}

TEST_P(PointerEvents, PressAndReleaseWithoutMotionWriteNothing)
{
  move(802, 62);
  click();
  move(400, 128); // onto the threshold line
  click();
  move(862, 148);
  click(3); // any button starts a drag; none moves a value
  // The KeyPass click comes after all of them in the queue: once its write is in, so would
  // theirs be.
  move(832, 214);
  click();
  expect_writes({ { 10, 1.0f } });
}

TEST_P(PointerEvents, WheelStepOverTheButtonTogglesIt)
{
  move(802, 62);
  click(4); // over a knob: a drag starts and ends at once
  move(400, 128);
  click(5);
  move(832, 214);
  click(4);
  click(5);
  expect_writes({ { 10, 1.0f }, { 10, 0.0f } });
}

TEST_P(PointerEvents, CloseRequestMidQueueStillDrainsAndDraws)
{
  move(832, 214);
  ASSERT_EQ(ui->idle(), 0);
  // One batch: the close request, then a click behind it in the same queue.
  send_close_request(dpy, ui->window());
  click(1, false);
  XSync(dpy, False);

  bool closed = false;
  for (int i = 0; i < 300 && !closed; ++i) {
    closed = ui->idle() == 1;
  }
  ASSERT_TRUE(closed);
  // The click behind the close request was handled and written, and the cycle's final frame
  // shows the button on; no later cycle draws.
  const std::vector<RecordedWrite> got = recorder.writes();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].port, 10u);
  EXPECT_EQ(got[0].value, 1.0f);
  EXPECT_EQ(ui->idle(), 1);
  // The frame went out on the UI's own connection; a round trip there makes sure the server has
  // painted it before this connection reads it back. The UI is closed, so no thread of its own
  // touches that connection any more.
  XSync(instance().display, False);
  EXPECT_TRUE(pixel_is(window_pixel(dpy, ui->window(), px(808), px(205)), COL_KEYPASS_ON));
}

TEST_P(PointerEvents, WritesWhileTheHostIdlesArriveOnItsThreadInOrder)
{
  ASSERT_EQ(ui->idle(), 0); // from now on the private thread must not call the host
  move(862, 148);
  button(1, true);
  ui->idle();
  constexpr int      motions = 60;
  std::vector<float> expected;
  for (int k = 1; k <= motions; ++k) {
    const double y = 148 - 2 * k;
    move(862, y);
    expected.push_back(knob_drag_value(3, 200.0f, 148, static_cast<int32_t>(px(y) / scale)));
    if (k % 4 == 0) {
      // Long enough for the private thread to drain the motion and queue its write.
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ui->idle();
  }
  button(1, false);
  ASSERT_TRUE(idle_until_writes(motions));

  const std::vector<RecordedWrite> got = recorder.writes();
  ASSERT_EQ(got.size(), static_cast<size_t>(motions));
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].thread, std::this_thread::get_id()) << "write " << k;
    EXPECT_EQ(got[k].port, 9u) << "write " << k;
    EXPECT_EQ(got[k].value, expected[k]) << "write " << k;
  }
  EXPECT_EQ(got.back().value, relaxed_load(instance().release_ms));
}

// A drag that the window's closing or the host's cleanup cuts off still ends its gesture, and
// every call reaches the host on its own thread.
TEST_P(PointerEvents, ClosedOrCleanedUpMidDragEndsTheGesture)
{
  for (const bool close_first : { true, false }) {
    SCOPED_TRACE(close_first ? "close request" : "cleanup");
    button(1, false);
    ui.reset();
    recorder.clear();
    Features features;
    features.add(LV2_UI__touch, recorder.touch_feature());
    ui = std::make_unique<HostedUi>(module, &recorder, features.get());
    ASSERT_NE(ui->handle(), nullptr);
    ASSERT_EQ(ui->idle(), 0);
    move(802, 62);
    button(1, true);
    move(802, 52);
    ASSERT_TRUE(idle_until_writes(2)); // the grab and the write
    if (close_first) {
      send_close_request(dpy, ui->window());
      XSync(dpy, False);
      ASSERT_TRUE(idle_until(*ui, [&] { return relaxed_load(instance().quit) == 1; }));
      EXPECT_TRUE(idle_until_writes(3)); // ended by the close, not left to the cleanup
    }
    ui->release();
    const std::vector<RecordedWrite> got = recorder.writes();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, HostCallKind::grab);
    EXPECT_EQ(got[1].kind, HostCallKind::write);
    EXPECT_EQ(got[2].kind, HostCallKind::release);
    for (const RecordedWrite& w : got) {
      EXPECT_EQ(w.port, 6u);
      EXPECT_EQ(w.thread, std::this_thread::get_id());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, PointerEvents, ::testing::Values("2", "1.5"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                           std::string name = std::string("scale_") + row.param;
                           for (char& c : name) {
                             c = c == '.' ? '_' : c;
                           }
                           return name;
                         });
