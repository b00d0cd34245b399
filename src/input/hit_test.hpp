// SPDX-License-Identifier: ISC
// Pointer hit tests: which control a press at a logical position lands on.
#pragma once

#include "state/ui_state.hpp"

namespace kelvorande {

enum class HitTarget {
  none,
  knob,           // `knob` tells which
  keypass,        // the KeyPass button
  amount_line,    // the amount line in the graph
  threshold_line, // the threshold line in the graph
};

struct Hit {
  HitTarget target;
  int       knob; // 0..3 when target is knob, else -1
};

// A line is grabbed within this many logical units above or below it.
inline constexpr double LINE_GRAB = 8.0;

// Any thread holding `lock`. Tries the knobs, then the KeyPass button, then the amount line and
// the threshold line, every bound inclusive; the lines are read where they are drawn.
Hit hit_test(const UiState& ui, double x, double y) noexcept;

} // namespace kelvorande
