// SPDX-License-Identifier: ISC
// Fuzzes port events of any index, size, format and bytes (null buffers and a null handle among
// them) interleaved with meter steps and frames. After every step: an accepted event stored its
// four bytes in its own field and nothing else, a rejected one changed nothing, no event wrote to
// the host, the ring stayed in range and the frame's context never went into error.
#include "fuzz_support.hpp"

#include "host/ports.hpp"
#include "meters/meter_step.hpp"
#include "pacing/cycle_pacing.hpp"
#include "state/history.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::fuzz;

namespace {

constexpr uint32_t FIRST_PORT = PORT_THRESHOLD;
constexpr uint32_t LAST_PORT  = PORT_SOURCE_LEVEL; // all but the bypass (14), which is the host's
constexpr int      MAX_FRAMES = 12; // frames per small input, to keep each input quick

using PortBits = std::array<uint32_t, LAST_PORT - FIRST_PORT + 1>;

PortBits port_bits(UiInstance& ui)
{
  PortBits out{};
  for (uint32_t p = FIRST_PORT; p <= LAST_PORT; ++p) {
    if (p != PORT_ENABLED) {
      out[p - FIRST_PORT] = bits(relaxed_load(*port_field(ui, p)));
    }
  }
  return out;
}

void no_write_expected(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*)
{
  require(false, "a port event never writes to the host");
}

void port_event(UiInstance& ui, FuzzedDataProvider& in)
{
  const auto     flags = in.ConsumeIntegral<uint8_t>();
  const uint32_t port  = (flags & 1) != 0 ? in.ConsumeIntegral<uint32_t>()
                                          : in.ConsumeIntegralInRange<uint32_t>(0, PORT_COUNT - 1);
  const uint32_t size =
    (flags & 2) != 0 ? in.ConsumeIntegral<uint32_t>() : in.ConsumeIntegralInRange<uint32_t>(0, 8);
  const uint32_t format      = in.ConsumeIntegral<uint32_t>();
  const bool     null_buffer = (flags & 4) != 0 && (flags & 8) != 0;
  const bool     null_handle = (flags & 0x70) == 0x70;

  // The buffer holds `size` bytes as a host promises, except for sizes no host sends, where it
  // is shorter: the event must be turned away without a read.
  std::vector<uint8_t> buffer = in.ConsumeBytes<uint8_t>(std::min<uint32_t>(size, 16));
  buffer.resize(std::clamp<size_t>(size, 1, 4096), 0);

  const PortBits before = port_bits(ui);
  const int32_t  pos = ui.hist_pos, count = ui.hist_count, drag = ui.drag_mode;
  ui_port_event(null_handle ? nullptr : &ui, port, size, format,
                null_buffer ? nullptr : buffer.data());
  PortBits expected = before;
  if (size == 4 && !null_buffer && !null_handle && port >= FIRST_PORT && port <= LAST_PORT &&
      port != PORT_ENABLED) {
    std::memcpy(&expected[port - FIRST_PORT], buffer.data(), 4); // bit for bit, any format
  }
  require(port_bits(ui) == expected, "only an accepted event changes its own field");
  require(ui.hist_pos == pos && ui.hist_count == count, "a port event pushes no history");
  require(ui.drag_mode == drag, "a port event leaves the drag alone");
}

// One meter file content, then one or many steps with it.
void meter_steps(UiInstance& ui, const TempMeterFile& file, FuzzedDataProvider& in)
{
  const auto length = in.ConsumeIntegralInRange<int>(0, 21);
  const auto repeat = in.ConsumeIntegral<uint8_t>();
  const int  steps  = repeat < 200 ? 1 : (repeat - 199) * 12; // up to a ring and a bit
  if (length == 21) {
    file.remove();
  } else {
    const std::vector<uint8_t> content = in.ConsumeBytes<uint8_t>(static_cast<size_t>(length));
    file.write(content.data(), content.size());
  }
  for (int i = 0; i < steps; ++i) {
    meter_step(ui, monotonic_ns(), file.path());
    check_ring(ui);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const TempMeterFile file;
  FuzzedDataProvider         in(data, size);
  // Mostly small images, which draw quickly; now and then one up to the largest scale.
  const bool  large = in.ConsumeIntegralInRange(0, 127) == 0;
  FuzzUi      fx(large ? in.PickValueInArray({ 2.0, 3.5, 8.0 })
                       : in.ConsumeFloatingPointInRange(0.26, 1.5));
  UiInstance& ui       = fx.ui;
  ui.write_function    = no_write_expected;
  const int max_frames = large ? 2 : MAX_FRAMES;
  int       frames     = 0;
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0:
      case 1:
        port_event(ui, in);
        break;
      case 2:
        meter_steps(ui, file, in);
        break;
      case 3: // a pump step without X: meter step, then the frame
        meter_step(ui, monotonic_ns(), file.path());
        [[fallthrough]];
      default:
        if (frames++ < max_frames) {
          render_and_check(ui);
        }
        break;
    }
    check_ring(ui);
  }
  render_and_check(ui);
  return 0;
}
