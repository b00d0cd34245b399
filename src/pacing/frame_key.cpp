// SPDX-License-Identifier: ISC
#include "pacing/frame_key.hpp"

#include <cstring>

namespace kelvorande {

namespace {

uint32_t bits(float v) noexcept
{
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

} // namespace

bool frame_key(const UiState& ui, FrameKey* key) noexcept
{
  if (!history_still(ui)) {
    return false;
  }
  const float ports[] = { relaxed_load(ui.threshold_db), relaxed_load(ui.amount_db),
                          relaxed_load(ui.attack_ms),    relaxed_load(ui.release_ms),
                          relaxed_load(ui.keypass),      relaxed_load(ui.key_level),
                          relaxed_load(ui.out_level),    relaxed_load(ui.gain) };
  static_assert(sizeof ports / sizeof ports[0] == sizeof key->ports / sizeof key->ports[0]);
  *key = FrameKey{};
  for (size_t i = 0; i < sizeof ports / sizeof ports[0]; ++i) {
    key->ports[i] = bits(ports[i]);
  }
  key->drag_mode   = ui.drag_mode;
  const int newest = history_slot(ui, ui.hist_count - 1);
  for (int k = 0; k < HISTORY_SERIES; ++k) {
    key->sample[k] = bits(ui.hist[k][newest]);
  }
  return true;
}

bool same_frame(const FrameKey& a, const FrameKey& b) noexcept
{
  return std::memcmp(&a, &b, sizeof a) == 0; // no padding: all members are 32 bits wide
}

} // namespace kelvorande
