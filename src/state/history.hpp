// SPDX-License-Identifier: ISC
// The level history ring: 600 samples in four series, pushed once per successful meter step and
// read oldest first by the graph.
#pragma once

namespace kelvorande {

struct UiState;

// Samples in the ring: ten seconds or so at the UI thread's pace.
inline constexpr int HISTORY_LEN = 600;

// Series order inside `hist` (not the order of the meter file).
enum HistorySeries : int {
  SERIES_KEY    = 0, // key level, linear
  SERIES_GR     = 1, // gain reduction, dB (positive = reduced)
  SERIES_SOURCE = 2, // source level, linear
  SERIES_OUT    = 3, // output level, linear
  HISTORY_SERIES,
};

// Writes one sample at `hist_pos`, advances it and counts up to a full ring. Counts in `hist_run`
// (up to HISTORY_LEN) the newest samples that equal this one bit for bit.
void history_push(UiState& ui, float key, float gr, float source, float out) noexcept;

// The ring is full of one sample repeated: the graph looks the same after every further push of
// that sample, and the frame need not be drawn again for it.
bool history_still(const UiState& ui) noexcept;

// The slot of the k-th oldest (k = 0 .. hist_count - 1) sample.
int history_slot(const UiState& ui, int k) noexcept;

// The deepest gain reduction in dB over the samples the ring holds (the graph's span), 0 for an
// empty ring or one without reduction.
float history_deepest_gr(const UiState& ui) noexcept;

} // namespace kelvorande
