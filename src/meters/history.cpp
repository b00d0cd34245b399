// SPDX-License-Identifier: ISC
#include "meters/history.hpp"

#include "host/ui_state.hpp"

namespace kelvorande {

void history_push(UiState& ui, float key, float gr, float source, float out) noexcept
{
  const int32_t p           = ui.hist_pos;
  ui.hist[SERIES_KEY][p]    = key;
  ui.hist[SERIES_GR][p]     = gr;
  ui.hist[SERIES_SOURCE][p] = source;
  ui.hist[SERIES_OUT][p]    = out;
  ui.hist_pos               = (p + 1) % HISTORY_LEN;
  if (ui.hist_count < HISTORY_LEN) {
    ++ui.hist_count;
  }
}

int history_slot(const UiState& ui, int k) noexcept
{
  // With 5 samples and `hist_pos` 5 this is slot 0; in a full ring it is `hist_pos` itself, the
  // next slot overwritten.
  const int oldest = (ui.hist_pos - ui.hist_count + HISTORY_LEN) % HISTORY_LEN;
  return (oldest + k) % HISTORY_LEN;
}

} // namespace kelvorande
