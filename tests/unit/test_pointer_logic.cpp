// SPDX-License-Identifier: ISC
// Tests the pointer logic without X: hit tests and their order, the knob and line drag maths with
// their clamps, the KeyPass toggle, that each motion during a drag writes exactly once, and that
// the host hears every gesture begin and end around its writes.
#include "fake_host.hpp"
#include "host/features.hpp"
#include "host/instance.hpp"
#include "host/ports.hpp"
#include "input/drag.hpp"
#include "input/hit_test.hpp"
#include "render/canvas.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace kelvorande;

namespace {

struct PortValue {
  uint32_t port;
  float    value;
};

// An instance with the defaults whose writes go straight to a recorder (the host never idled).
struct Pointer : ::testing::Test {
  UiInstance          ui{};
  test::WriteRecorder recorder;

  void SetUp() override
  {
    set_parameter_defaults(ui);
    ui.write_function = test::WriteRecorder::write;
    ui.controller     = &recorder;
  }

  std::vector<PortValue> writes() const
  {
    std::vector<PortValue> out;
    for (const test::RecordedWrite& w : recorder.writes()) {
      EXPECT_EQ(w.size, 4u);
      EXPECT_EQ(w.format, 0u);
      out.push_back({ w.port, w.value });
    }
    return out;
  }

  void expect_writes(const std::vector<PortValue>& expected) const
  {
    const std::vector<PortValue> got = writes();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].port, expected[i].port) << "write " << i;
      EXPECT_FLOAT_EQ(got[i].value, expected[i].value) << "write " << i;
    }
  }
};

} // namespace

TEST_F(Pointer, KnobDragsAreRelativeToThePressAndClamped)
{
  struct Row {
    const char*        what;
    int                knob;
    float              start;
    double             press_y;
    std::vector<float> motion_y, expected;
  };
  const Row rows[] = {
    // Up 10, up 60 (4.8 clamps to 0), back to 40 above: no dead zone left by the clamp; the
    // repeated position still writes.
    { "threshold", 0, -24.0f, 62.0, { 52, 2, 22, 22 }, { -19.2f, 0.0f, -4.8f, -4.8f } },
    // Positions are truncated toward zero: 62.9 counts as 62, 52.9 as 52.
    { "threshold, fractional", 0, -24.0f, 62.9, { 52.9f }, { -19.2f } },
    { "attack down 10", 2, 10.0f, 148.0, { 158 }, { 0.5f } },
    { "release up 30", 3, 200.0f, 148.0, { 118 }, { 598.0f } },
    { "release to its top", 3, 200.0f, 148.0, { -200 }, { 2000.0f } },
    { "amount up 20", 1, 15.0f, 62.0, { 42 }, { 21.4f } },
    // Above the window: -0.5 truncates to 0, not -1, so 62 units up.
    { "amount above the window", 1, 15.0f, 62.0, { -0.5 }, { 15.0f + 62 * 0.32f } },
    { "amount to its bottom", 1, 15.0f, 62.0, { 200 }, { 0.0f } },
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    recorder.clear();
    set_parameter_defaults(ui);
    *knob_field(ui, row.knob) = row.start;
    handle_press(ui, port_sink(ui), KNOB_CX[row.knob & 1], row.press_y);
    ASSERT_EQ(ui.drag_mode, DRAG_KNOB0 + row.knob);
    std::vector<PortValue> expected;
    for (size_t i = 0; i < row.motion_y.size(); ++i) {
      handle_motion(ui, port_sink(ui), row.motion_y[i]);
      EXPECT_FLOAT_EQ(*knob_field(ui, row.knob), row.expected[i]);
      expected.push_back({ KNOB_PORTS[row.knob], row.expected[i] });
    }
    expect_writes(expected);
    handle_release(ui, port_sink(ui));
    EXPECT_EQ(ui.drag_mode, DRAG_NONE);
  }
}

TEST_F(Pointer, LineDragsFollowThePointerAbsolutelyAndClamp)
{
  struct Row {
    double y;
    float  value;
  };
  // The default threshold line lies at y 128, the amount line at 310.
  handle_press(ui, port_sink(ui), 400, 128);
  ASSERT_EQ(ui.drag_mode, DRAG_THRESHOLD);
  const Row              threshold[] = { { 16, 0.0f },    { 100, -18.0f },   { 184, -36.0f },
                                         { 352, -72.0f }, { 352.5, -72.0f }, { 600, -72.0f },
                                         { 15.5, 0.0f },  { -40, 0.0f },     { 128, -24.0f } };
  std::vector<PortValue> expected;
  for (const Row& row : threshold) {
    handle_motion(ui, port_sink(ui), row.y);
    EXPECT_FLOAT_EQ(ui.threshold_db, row.value) << "y " << row.y;
    expected.push_back({ PORT_THRESHOLD, row.value });
  }
  handle_release(ui, port_sink(ui));

  handle_press(ui, port_sink(ui), 400, 310);
  ASSERT_EQ(ui.drag_mode, DRAG_AMOUNT);
  const Row amount[] = { { 352, 0.0f },  { 240, 40.0f },  { 217.6, 48.0f }, { 217.5, 48.0f },
                         { -40, 48.0f }, { 352.5, 0.0f }, { 600, 0.0f },    { 310, 15.0f } };
  for (const Row& row : amount) {
    handle_motion(ui, port_sink(ui), row.y);
    EXPECT_FLOAT_EQ(ui.amount_db, row.value) << "y " << row.y;
    expected.push_back({ PORT_AMOUNT, row.value });
  }
  handle_release(ui, port_sink(ui));
  expect_writes(expected);
}

TEST_F(Pointer, HitTestsInTheirOrderWithInclusiveBounds)
{
  struct Row {
    float     threshold, amount;
    double    x, y;
    HitTarget target;
    int       knob;
  };
  const HitTarget knob = HitTarget::knob, none = HitTarget::none, button = HitTarget::keypass;
  const HitTarget amt = HitTarget::amount_line, thr = HitTarget::threshold_line;
  const Row       rows[] = {
    // Radius 23 around each centre hits, 23.5 misses.
    { -24, 15, 802, 62, knob, 0 },
    { -24, 15, 825, 62, knob, 0 },
    { -24, 15, 825.5, 62, none, -1 },
    { -24, 15, 779, 62, knob, 0 },
    { -24, 15, 778.5, 62, none, -1 },
    { -24, 15, 862, 39, knob, 1 },
    { -24, 15, 862, 38.5, none, -1 },
    { -24, 15, 802, 171, knob, 2 },
    { -24, 15, 802, 171.5, none, -1 },
    { -24, 15, 885, 148, knob, 3 },
    { -24, 15, 885.5, 148, none, -1 },
    // The button's rectangle, bounds included.
    { -24, 15, 804, 201, button, -1 },
    { -24, 15, 860, 227, button, -1 },
    { -24, 15, 832, 200.5, none, -1 },
    { -24, 15, 832, 227.5, none, -1 },
    { -24, 15, 860.5, 214, none, -1 },
    { -24, 15, 803.5, 214, none, -1 },
    // Threshold line at 128: within 8 hits, 9 misses; x 46 and 760 hit, 45.5 and 760.5 miss.
    { -24, 15, 400, 131, thr, -1 },
    { -24, 15, 400, 120, thr, -1 },
    { -24, 15, 400, 137, none, -1 },
    { -24, 15, 46, 128, thr, -1 },
    { -24, 15, 760, 128, thr, -1 },
    { -24, 15, 45.5, 128, none, -1 },
    { -24, 15, 760.5, 128, none, -1 },
    // Amount line at 310.
    { -24, 15, 400, 318, amt, -1 },
    { -24, 15, 400, 318.5, none, -1 },
    { -24, 15, 46, 310, amt, -1 },
    { -24, 15, 760, 310, amt, -1 },
    { -24, 15, 45.5, 310, none, -1 },
    { -24, 15, 760.5, 310, none, -1 },
    // Both lines at 352: the amount line is tried first; once apart, each is grabbed alone.
    { -72, 0, 400, 352, amt, -1 },
    { -72, 0, 400, 360, amt, -1 },
    { -72, 12, 400, 352, thr, -1 },
    // Values from the host beyond the ranges: the lines sit at their limits, as drawn.
    { 10, -5, 400, 16, thr, -1 },
    { 10, -5, 400, 352, amt, -1 },
    { -24, 60, 400, 217.6, amt, -1 },
  };
  for (const Row& row : rows) {
    ui.threshold_db = row.threshold;
    ui.amount_db    = row.amount;
    const Hit hit   = hit_test(ui, row.x, row.y);
    EXPECT_EQ(hit.target, row.target) << "(" << row.x << ", " << row.y << ")";
    EXPECT_EQ(hit.knob, row.knob) << "(" << row.x << ", " << row.y << ")";
  }
}

TEST_F(Pointer, KeyPassPressTogglesAndWritesWithoutTouchingTheDrag)
{
  struct Row {
    float from, to;
  };
  for (const Row& row : { Row{ 0.0f, 1.0f }, Row{ 0.5f, 1.0f }, Row{ 0.7f, 0.0f } }) {
    recorder.clear();
    ui.keypass   = row.from;
    ui.drag_mode = DRAG_AMOUNT;
    handle_press(ui, port_sink(ui), 832, 214);
    EXPECT_EQ(ui.keypass, row.to) << "from " << row.from;
    EXPECT_EQ(ui.drag_mode, DRAG_AMOUNT);
    expect_writes({ { PORT_KEYPASS, row.to } });
  }
}

TEST_F(Pointer, PressAloneChangesNothingAndOnlyReleaseEndsADrag)
{
  // Press and release on a knob, on a line, and on nothing: no value moves, nothing is written.
  for (const auto& [x, y] : { std::pair{ 802.0, 62.0 }, { 400.0, 128.0 }, { 400.0, 200.0 } }) {
    handle_press(ui, port_sink(ui), x, y);
    handle_release(ui, port_sink(ui));
    handle_motion(ui, port_sink(ui), 20);
  }
  EXPECT_EQ(ui.threshold_db, -24.0f);
  EXPECT_EQ(ui.amount_db, 15.0f);
  EXPECT_TRUE(writes().empty());

  // A press that hits nothing keeps the drag; a second press on a target takes it over.
  handle_press(ui, port_sink(ui), 862, 62);
  EXPECT_EQ(ui.drag_mode, DRAG_KNOB0 + 1);
  handle_press(ui, port_sink(ui), 10, 10);
  EXPECT_EQ(ui.drag_mode, DRAG_KNOB0 + 1);
  handle_press(ui, port_sink(ui), 802, 148);
  EXPECT_EQ(ui.drag_mode, DRAG_KNOB0 + 2);
  EXPECT_EQ(ui.drag_start_y, 148);
  EXPECT_EQ(ui.drag_start_value, 10.0f);
  handle_release(ui, port_sink(ui));
  EXPECT_EQ(ui.drag_mode, DRAG_NONE);
  EXPECT_TRUE(writes().empty());
}

TEST_F(Pointer, KnobDragFromAHostValueBeyondTheRangeClampsAtTheFirstMotion)
{
  const float ten = 10.0f;
  ui_port_event(&ui, PORT_THRESHOLD, sizeof ten, 0, &ten);
  EXPECT_TRUE(writes().empty());
  handle_press(ui, port_sink(ui), 802, 62);
  EXPECT_EQ(ui.drag_start_value, 10.0f);
  EXPECT_EQ(ui.threshold_db, 10.0f); // the press itself moves nothing
  handle_motion(ui, port_sink(ui), 62);
  EXPECT_EQ(ui.threshold_db, 0.0f);
  expect_writes({ { PORT_THRESHOLD, 0.0f } });
}

TEST_F(Pointer, HostValueArrivingMidDragIsOverwrittenFromThePress)
{
  handle_press(ui, port_sink(ui), 802, 62);
  handle_motion(ui, port_sink(ui), 52);
  const float other = -60.0f;
  ui_port_event(&ui, PORT_THRESHOLD, sizeof other, 0, &other);
  handle_motion(ui, port_sink(ui), 52);
  EXPECT_FLOAT_EQ(ui.threshold_db, -19.2f);
  expect_writes({ { PORT_THRESHOLD, -19.2f }, { PORT_THRESHOLD, -19.2f } });
}

// A host value that is not a number is drawn at the start of the knob's sweep; dragging it starts
// there, so the host is never sent NaN.
TEST(KnobDrag, FromNotANumberStartsAtTheRangeMinimum)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FLOAT_EQ(knob_drag_value(0, nan, 100, 100), -72.0f);
  EXPECT_FLOAT_EQ(knob_drag_value(0, nan, 100, 90), -72.0f + 10 * 0.48f);
  EXPECT_FLOAT_EQ(knob_drag_value(3, nan, 200, 50), 2000.0f); // 150 units: the whole range
  EXPECT_FLOAT_EQ(knob_drag_value(2, std::numeric_limits<float>::infinity(), 100, 100), 200.0f);
}

namespace {

enum class Op { press, motion, release };
struct Step {
  Op     op;
  double x, y;
};
struct Call {
  test::HostCallKind kind;
  uint32_t           port;
  float              value;
};
struct Gesture {
  const char*       name;
  std::vector<Step> steps;
  std::vector<Call> calls; // with the touch feature; without it, the writes alone
};

constexpr auto W = test::HostCallKind::write, GRAB = test::HostCallKind::grab,
               RELEASE = test::HostCallKind::release;

const std::vector<Gesture> GESTURES = {
  { "knob drag",
    { { Op::press, 802, 62 }, { Op::motion, 0, 52 }, { Op::motion, 0, 42 }, { Op::release, 0, 0 } },
    { { GRAB, 6, 0 }, { W, 6, -19.2f }, { W, 6, -14.4f }, { RELEASE, 6, 0 } } },
  { "line drag",
    { { Op::press, 400, 310 }, { Op::motion, 0, 240 }, { Op::release, 0, 0 } },
    { { GRAB, 7, 0 }, { W, 7, 40.0f }, { RELEASE, 7, 0 } } },
  { "press without motion",
    { { Op::press, 400, 128 }, { Op::release, 0, 0 } },
    { { GRAB, 6, 0 }, { RELEASE, 6, 0 } } },
  { "KeyPass click",
    { { Op::press, 832, 214 }, { Op::release, 0, 0 } },
    { { GRAB, 10, 0 }, { W, 10, 1.0f }, { RELEASE, 10, 0 } } },
  { "KeyPass click during a drag",
    { { Op::press, 862, 62 },
      { Op::press, 832, 214 },
      { Op::motion, 0, 52 },
      { Op::release, 0, 0 } },
    { { GRAB, 7, 0 },
      { GRAB, 10, 0 },
      { W, 10, 1.0f },
      { RELEASE, 10, 0 },
      { W, 7, 18.2f },
      { RELEASE, 7, 0 } } },
  { "target switch",
    { { Op::press, 802, 62 },
      { Op::motion, 0, 52 },
      { Op::press, 802, 148 },
      { Op::motion, 0, 158 },
      { Op::release, 0, 0 },
      { Op::release, 0, 0 } },
    { { GRAB, 6, 0 },
      { W, 6, -19.2f },
      { RELEASE, 6, 0 },
      { GRAB, 8, 0 },
      { W, 8, 0.5f },
      { RELEASE, 8, 0 } } },
  { "press on nothing", { { Op::press, 400, 200 }, { Op::release, 0, 0 } }, {} },
};

void run_steps(UiInstance& ui, const std::vector<Step>& steps)
{
  for (const Step& s : steps) {
    if (s.op == Op::press) {
      handle_press(ui, port_sink(ui), s.x, s.y);
    } else if (s.op == Op::motion) {
      handle_motion(ui, port_sink(ui), s.y);
    } else {
      handle_release(ui, port_sink(ui));
    }
  }
}

void expect_calls(const test::WriteRecorder& recorder, const std::vector<Call>& expected)
{
  const std::vector<test::RecordedWrite> got = recorder.writes();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, expected[i].kind) << "call " << i;
    EXPECT_EQ(got[i].port, expected[i].port) << "call " << i;
    EXPECT_FLOAT_EQ(got[i].value, expected[i].value) << "call " << i;
  }
}

} // namespace

// The host hears each gesture begin before its first write and end after its last, in the order
// of the writes, whichever thread makes them; without the feature, or with a null function, only
// the writes come.
TEST_F(Pointer, EveryGestureIsTouchedAroundItsWrites)
{
  LV2UI_Touch null_function{ &recorder, nullptr };
  struct Offer {
    const char*  name;
    LV2UI_Touch* data; // null: not offered
    bool         touches;
  };
  for (const Offer& offer : { Offer{ "touch", recorder.touch_feature(), true },
                              Offer{ "no touch feature", nullptr, false },
                              Offer{ "null touch function", &null_function, false } }) {
    test::Features features;
    if (offer.data != nullptr) {
      features.add(LV2_UI__touch, offer.data);
    }
    for (const bool queued : { false, true }) {
      for (const Gesture& g : GESTURES) {
        SCOPED_TRACE(testing::Message() << offer.name << ", " << g.name
                                        << (queued ? ", queued for idle" : ", sent directly"));
        set_parameter_defaults(ui);
        ui.drag_mode = DRAG_NONE;
        ui.touch     = find_touch(features.get());
        ui.idle_seen = queued ? 1 : 0; // the private thread's cycle, under a host that idles
        recorder.clear();
        run_steps(ui, g.steps);
        EXPECT_EQ(ui.drag_mode, DRAG_NONE);
        if (queued) {
          EXPECT_TRUE(recorder.writes().empty());
          deliver_pending_writes(ui);
        }
        std::vector<Call> expected;
        for (const Call& c : g.calls) {
          if (offer.touches || c.kind == W) {
            expected.push_back(c);
          }
        }
        expect_calls(recorder, expected);
      }
    }
  }
}

// A queue that overflows keeps a gesture's start before its writes and its end.
TEST(WriteQueue, CompactionKeepsAGestureInOrder)
{
  WriteQueue q{};
  q.push(6, 0, HostCall::touch_grab);
  for (int i = 0; i < WriteQueue::CAPACITY; ++i) {
    q.push(6, static_cast<float>(i));
  }
  q.push(6, 0, HostCall::touch_release);
  ASSERT_LT(q.count, 8); // compacted on the way
  EXPECT_EQ(q.items[0].call, HostCall::touch_grab);
  for (int i = 1; i < q.count - 1; ++i) {
    EXPECT_EQ(q.items[i].call, HostCall::write);
  }
  EXPECT_EQ(q.items[q.count - 2].value, static_cast<float>(WriteQueue::CAPACITY - 1));
  EXPECT_EQ(q.items[q.count - 1].call, HostCall::touch_release);
}
