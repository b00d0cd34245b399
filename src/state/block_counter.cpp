// SPDX-License-Identifier: ISC
#include "state/block_counter.hpp"

#include "state/ui_state.hpp"

#include <bit>

namespace kelvorande {

void block_counter_event(BlockCounter& counter, float value, int64_t now_ns) noexcept
{
  // Bit for bit, so that a NaN repeated stands still like any other value.
  if (counter.events > 0 &&
      std::bit_cast<uint32_t>(value) != std::bit_cast<uint32_t>(counter.value)) {
    relaxed_store(counter.moved_ns, now_ns);
  }
  counter.value = value;
  if (counter.events < 2 && ++counter.events == 2) {
    relaxed_store(counter.forwarded, int32_t{ 1 });
  }
}

EffectRuns block_counter_state(const BlockCounter& counter, int64_t now_ns,
                               int64_t fresh_ns) noexcept
{
  // A host that sends every port's value once when the UI starts and never again says nothing
  // about the counter by that one event: its meter ports are judged as they come.
  if (relaxed_load(counter.forwarded) == 0) {
    return EffectRuns::unknown;
  }
  const int64_t moved = relaxed_load(counter.moved_ns);
  return moved != 0 && now_ns - moved <= fresh_ns ? EffectRuns::yes : EffectRuns::no;
}

} // namespace kelvorande
