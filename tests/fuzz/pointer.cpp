// SPDX-License-Identifier: ISC
// Fuzzes pointer sequences: presses, motions and releases at any position X can report, at any UI
// scale, mixed with port events that put any value (NaN, infinities, out of range) into the
// parameters. After every step: each value the pointer wrote is within its parameter's range and
// was stored before the host heard of it; motion writes exactly once during a drag and never
// otherwise; a press changes no setting but KeyPass; release and port events write nothing; the
// drag code stays valid and the frame's context never goes into error.
#include "fuzz_support.hpp"

#include "host/ports.hpp"
#include "input/drag.hpp"
#include "render/canvas.hpp"

#include <cmath>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::fuzz;

namespace {

constexpr double IMAGE_SCALE = 0.5; // drawing does not depend on the pointer's scale
constexpr int    MAX_FRAMES  = 8;

struct Write {
  uint32_t port;
  float    value;
};

struct Recorder {
  UiInstance*        ui = nullptr;
  std::vector<Write> writes;
};

void record(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
            const void* buffer)
{
  auto& rec = *static_cast<Recorder*>(controller);
  require(size == 4 && format == 0 && buffer != nullptr, "a write is one plain float");
  float value;
  std::memcpy(&value, buffer, sizeof value);
  require(port >= PORT_THRESHOLD && port <= PORT_KEYPASS, "the pointer writes only settings");
  require(bits(relaxed_load(*port_field(*rec.ui, port))) == bits(value),
          "the field holds the value before the host hears of it");
  rec.writes.push_back({ port, value });
}

bool in_range(uint32_t port, float value)
{
  if (port == PORT_KEYPASS) {
    return value == 0.0f || value == 1.0f;
  }
  const int knob = static_cast<int>(port - PORT_THRESHOLD);
  return value >= knob_parameter(knob).min && value <= knob_parameter(knob).max;
}

uint32_t port_of_drag(int32_t mode)
{
  if (mode == DRAG_THRESHOLD) {
    return PORT_THRESHOLD;
  }
  if (mode == DRAG_AMOUNT) {
    return PORT_AMOUNT;
  }
  return KNOB_PORTS[mode - DRAG_KNOB0];
}

double pick_scale(FuzzedDataProvider& in)
{
  if (in.ConsumeBool()) {
    return in.PickValueInArray({ 0.3, 0.5, 1.0, 1.25, 1.5, 2.0, 3.0, 8.0 });
  }
  return in.ConsumeFloatingPointInRange(0.2500001, 8.0);
}

// A window pixel as X reports it (16 bits on the wire), mostly over or near the window.
int pixel(FuzzedDataProvider& in, double logical_extent, double scale)
{
  if (in.ConsumeIntegralInRange(0, 3) != 0) {
    const int extent = static_cast<int>(logical_extent * scale);
    return in.ConsumeIntegralInRange(-40, extent + 40);
  }
  return in.ConsumeIntegral<int16_t>();
}

// A pixel near something grabbable, so deep drags come quickly.
void target_pixel(FuzzedDataProvider& in, const UiInstance& ui, double scale, int& px, int& py)
{
  double x = 0, y = 0;
  switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
    case 1:
    case 2:
    case 3: {
      const int knob = in.ConsumeIntegralInRange(0, 3);
      x              = KNOB_CX[knob & 1];
      y              = KNOB_CY[knob >> 1];
      break;
    }
    case 4:
      x = BUTTON_X + BUTTON_W / 2;
      y = BUTTON_Y + BUTTON_H / 2;
      break;
    case 5:
      x = 400;
      y = db_to_y(relaxed_load(ui.threshold_db));
      break;
    default:
      x = 400;
      y = gr_to_y(relaxed_load(ui.amount_db));
      break;
  }
  px = static_cast<int>(x * scale) + in.ConsumeIntegralInRange(-30, 30);
  py = static_cast<int>(y * scale) + in.ConsumeIntegralInRange(-30, 30);
}

float any_value(FuzzedDataProvider& in)
{
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.PickValueInArray({ NAN, -NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 10.0f, -90.0f,
                                   0.5f, 0.7f, 5000.0f, -0.0f, 1e-40f });
    case 1:
      return in.ConsumeFloatingPointInRange(-3000.0f, 3000.0f);
    default: {
      const auto b = in.ConsumeIntegral<uint32_t>();
      float      v;
      std::memcpy(&v, &b, sizeof v);
      return v;
    }
  }
}

struct Settings {
  uint32_t v[4];
  bool     operator==(const Settings&) const = default;
};

Settings knob_settings(UiInstance& ui)
{
  Settings s{};
  for (int k = 0; k < 4; ++k) {
    s.v[k] = bits(relaxed_load(*knob_field(ui, k)));
  }
  return s;
}

void check_motion(UiInstance& ui, const Recorder& rec, int32_t mode)
{
  if (mode == DRAG_NONE) {
    require(rec.writes.empty(), "motion without a drag writes nothing");
    return;
  }
  require(rec.writes.size() == 1, "each motion during a drag writes once");
  const Write& w = rec.writes.front();
  require(w.port == port_of_drag(mode), "the drag writes its own port");
  require(in_range(w.port, w.value), "a dragged value lies within its range, NaN never");
  require(bits(relaxed_load(*port_field(ui, w.port))) == bits(w.value), "the field keeps it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzedDataProvider in(data, size);
  const double       scale = pick_scale(in);
  FuzzUi             fx(IMAGE_SCALE);
  UiInstance&        ui = fx.ui;
  ui.scale              = scale;
  Recorder rec;
  rec.ui            = &ui;
  ui.write_function = record;
  ui.controller     = &rec;
  int frames        = 0;

  while (in.remaining_bytes() > 0) {
    rec.writes.clear();
    const int32_t mode = ui.drag_mode;
    switch (in.ConsumeIntegralInRange(0, 9)) {
      case 0:
      case 1: { // press anywhere, or near a control
        int px = 0, py = 0;
        if (in.ConsumeBool()) {
          target_pixel(in, ui, scale, px, py);
        } else {
          px = pixel(in, CANVAS_W, scale);
          py = pixel(in, CANVAS_H, scale);
        }
        const Settings before  = knob_settings(ui);
        const float    keypass = relaxed_load(ui.keypass);
        handle_press(ui, port_sink(ui), px / scale, py / scale);
        require(knob_settings(ui) == before, "a press moves no knob or line value");
        require(rec.writes.size() <= 1, "a press writes at most once");
        if (!rec.writes.empty()) {
          require(rec.writes[0].port == PORT_KEYPASS &&
                    rec.writes[0].value == (keypass > 0.5f ? 0.0f : 1.0f),
                  "a press toggles KeyPass");
        }
        if (ui.drag_mode >= DRAG_KNOB0) {
          require(ui.drag_start_y == static_cast<int32_t>(py / scale) || ui.drag_mode == mode,
                  "a knob drag starts where the press is");
        }
        break;
      }
      case 2:
      case 3:
      case 4:
      case 5: { // motion, in small steps or jumps
        const int py = in.ConsumeBool() ? pixel(in, CANVAS_H, scale)
                                        : static_cast<int>(ui.drag_start_y * scale) +
                                            in.ConsumeIntegralInRange(-400, 400);
        handle_motion(ui, port_sink(ui), py / scale);
        check_motion(ui, rec, mode);
        break;
      }
      case 6:
        handle_release(ui, port_sink(ui));
        require(ui.drag_mode == DRAG_NONE && rec.writes.empty(), "a release only ends the drag");
        break;
      case 7:
      case 8: {
        const float value = any_value(in);
        ui_port_event(&ui, in.ConsumeIntegralInRange<uint32_t>(PORT_THRESHOLD, PORT_GAIN), 4, 0,
                      &value);
        require(rec.writes.empty() && ui.drag_mode == mode, "a port event writes nothing");
        break;
      }
      default:
        if (frames++ < MAX_FRAMES) {
          render_and_check(ui);
        }
        break;
    }
    require(ui.drag_mode >= DRAG_NONE && ui.drag_mode < DRAG_KNOB0 + KNOB_COUNT,
            "the drag code is valid");
  }
  render_and_check(ui);
  return 0;
}
