// SPDX-License-Identifier: ISC
// Fuzzes the meter snapshot file: a sequence of contents of any length and bytes, one meter step
// each. A file of at least 16 bytes puts its first four floats, bit for bit, into the meter fields
// and the newest history slot (with the gain as its reduction); a shorter or missing one changes
// nothing. No step leaves a descriptor open, the ring stays in range, and the frame drawn from the
// history never puts the context into error.
#include "fuzz_support.hpp"

#include "meters/gain_reduction.hpp"
#include "meters/meter_step.hpp"
#include "pacing/cycle_pacing.hpp"
#include "state/history.hpp"

#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::fuzz;

namespace {

struct Meters {
  uint32_t key, out, gain, source;
  int32_t  pos, count;
  bool     operator==(const Meters&) const = default;
};

Meters meters_of(const UiInstance& ui)
{
  return { bits(relaxed_load(ui.key_level)),
           bits(relaxed_load(ui.out_level)),
           bits(relaxed_load(ui.gain)),
           bits(ui.source_level),
           ui.hist_pos,
           ui.hist_count };
}

void step_and_check(UiInstance& ui, const TempMeterFile& file, const std::vector<uint8_t>& content)
{
  const Meters before  = meters_of(ui);
  const int    free_fd = lowest_free_descriptor();
  meter_step(ui, monotonic_ns(), file.path());
  require(lowest_free_descriptor() == free_fd, "the meter step closes what it opens");
  check_ring(ui);
  if (content.size() < sizeof(MeterSnapshot)) {
    require(meters_of(ui) == before, "a short or missing file changes nothing");
    return;
  }
  MeterSnapshot snap;
  std::memcpy(&snap, content.data(), sizeof snap); // bytes after the first 16 are never read
  const Meters after = meters_of(ui);
  require(after.key == bits(snap.key_level) && after.out == bits(snap.out_level) &&
            after.gain == bits(snap.gain) && after.source == bits(snap.source_level),
          "the four floats are stored as they stand");
  require(after.count == (before.count < HISTORY_LEN ? before.count + 1 : HISTORY_LEN) &&
            after.pos == (before.pos + 1) % HISTORY_LEN,
          "one sample is appended");
  const int newest = (ui.hist_pos + HISTORY_LEN - 1) % HISTORY_LEN;
  require(bits(ui.hist[SERIES_KEY][newest]) == bits(snap.key_level) &&
            bits(ui.hist[SERIES_GR][newest]) == bits(gain_reduction_db(snap.gain)) &&
            bits(ui.hist[SERIES_SOURCE][newest]) == bits(snap.source_level) &&
            bits(ui.hist[SERIES_OUT][newest]) == bits(snap.out_level),
          "the newest sample holds the file's values");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const TempMeterFile file;
  FuzzedDataProvider         in(data, size);
  FuzzUi                     fx(0.5);
  while (in.remaining_bytes() > 0) {
    // Mostly around the 16-byte record; now and then a long file, or the rest of the input.
    const auto           length = in.ConsumeIntegral<uint8_t>();
    std::vector<uint8_t> content;
    if (length == 255) {
      content = in.ConsumeRemainingBytes<uint8_t>();
    } else {
      content = in.ConsumeBytes<uint8_t>(length % 4 == 0 ? length : length % 24);
    }
    if (content.empty() && (length & 1) != 0) {
      file.remove();
    } else {
      file.write(content.data(), content.size());
    }
    step_and_check(fx.ui, file, content);
  }
  render_and_check(fx.ui);
  return 0;
}
