// SPDX-License-Identifier: ISC
// What a frame shows, reduced to the values it is drawn from, so that a pump cycle can tell that
// its frame would equal the one last presented and skip it. The graph only counts while the
// history is still (history_still): otherwise every new sample moves the traces.
#pragma once

#include "state/history.hpp"
#include "state/ui_state.hpp"

#include <cstdint>

namespace kelvorande {

struct FrameKey {
  uint32_t ports[8];               // the bits of the five settings and the bars' three values
  int32_t  drag_mode;              // which line, if any, is drawn thick
  uint32_t sample[HISTORY_SERIES]; // the bits of the one sample that fills the history
};

// The key of a frame drawn from `ui` now; false when the frame cannot be told from a key (the
// history is not still), so that it is always drawn.
bool frame_key(const UiState& ui, FrameKey* key) noexcept;

bool same_frame(const FrameKey& a, const FrameKey& b) noexcept;

} // namespace kelvorande
