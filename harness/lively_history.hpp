// SPDX-License-Identifier: ISC
// The lively history that the frame's picture tests and the benchmark draw: a kick every 30
// samples decaying fast, a music bed, the reduction following with a fast attack and a slower
// release, and a little noise on every sample. The same seed gives the same frame on every run.
#pragma once

#include "state/history.hpp"
#include "state/ui_state.hpp"

#include <cmath>
#include <cstdint>

namespace kelvorande {

inline void fill_lively(UiState& ui)
{
  uint32_t state = 12345u;
  auto     noise = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  };
  double gr = 0.0;
  for (int i = 0; i < 650; ++i) { // wraps the ring once
    const double kick   = std::exp(-(i % 30) / 5.0) * (1.0 + 0.03 * noise());
    const double key    = kick < 1e-4 ? 1e-4 * (1.0 + 0.1 * noise()) : kick;
    const double target = 20.0 * std::log10(key) > -24.0 ? 15.0 : 0.0;
    gr += (target - gr) * (target > gr ? 0.6 : 0.12);
    const double source = 0.25 * (1.0 + 0.03 * noise());
    const double out    = source * std::pow(10.0, -gr / 20.0) * (1.0 + 0.03 * noise());
    history_push(ui, static_cast<float>(key), static_cast<float>(gr + 0.2 * noise()),
                 static_cast<float>(source), static_cast<float>(out));
  }
}

} // namespace kelvorande
