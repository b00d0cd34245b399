// SPDX-License-Identifier: ISC
#include "state/history.hpp"

#include "state/ui_state.hpp"

#include <algorithm>
#include <cstring>

namespace kelvorande {

namespace {

bool same_bits(float a, float b) noexcept
{
  return std::memcmp(&a, &b, sizeof a) == 0; // NaN equals NaN; 0 and -0 differ, to be safe
}

bool repeats_newest(const UiState& ui, float key, float gr, float source, float out) noexcept
{
  if (ui.hist_count == 0) {
    return false;
  }
  const int newest = (ui.hist_pos + HISTORY_LEN - 1) % HISTORY_LEN;
  return same_bits(ui.hist[SERIES_KEY][newest], key) && same_bits(ui.hist[SERIES_GR][newest], gr) &&
         same_bits(ui.hist[SERIES_SOURCE][newest], source) &&
         same_bits(ui.hist[SERIES_OUT][newest], out);
}

// The largest of `deep` and v[0..n); `>` passes over NaN. Eight running maxima side by side, so
// that the compiler makes one vector of them and no comparison waits for the one before.
float deepest_of(const float* v, int n, float deep) noexcept
{
  constexpr int LANES = 8;
  float         lane[LANES];
  std::fill(lane, lane + LANES, deep);
  int i = 0;
  for (; i + LANES <= n; i += LANES) {
    for (int k = 0; k < LANES; ++k) {
      lane[k] = v[i + k] > lane[k] ? v[i + k] : lane[k];
    }
  }
  for (; i < n; ++i) {
    deep = v[i] > deep ? v[i] : deep;
  }
  for (const float m : lane) {
    deep = m > deep ? m : deep;
  }
  return deep;
}

} // namespace

void history_push(UiState& ui, float key, float gr, float source, float out) noexcept
{
  ui.hist_run =
    repeats_newest(ui, key, gr, source, out) ? std::min(ui.hist_run + 1, HISTORY_LEN) : 1;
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

bool history_still(const UiState& ui) noexcept
{
  return ui.hist_count == HISTORY_LEN && ui.hist_run >= HISTORY_LEN;
}

int history_slot(const UiState& ui, int k) noexcept
{
  const int oldest = (ui.hist_pos - ui.hist_count + HISTORY_LEN) % HISTORY_LEN;
  return (oldest + k) % HISTORY_LEN;
}

float history_deepest_gr(const UiState& ui) noexcept
{
  // The order of the samples does not matter here, so the held slots are read as the one or two
  // runs they make in the ring: a plain loop over floats, with no work per sample but a
  // comparison.
  const float* gr     = ui.hist[SERIES_GR];
  const int    oldest = history_slot(ui, 0);
  const int    first  = std::min(ui.hist_count, HISTORY_LEN - oldest);
  const float  tail   = deepest_of(gr + oldest, first, 0.0f);
  return deepest_of(gr, ui.hist_count - first, tail);
}

} // namespace kelvorande
