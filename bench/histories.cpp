// SPDX-License-Identifier: ISC
#include "histories.hpp"

#include "lively_history.hpp"
#include "state/history.hpp"

#include <cmath>
#include <cstdint>

namespace kelvorande::bench {

namespace {

// Refills a UI's history ring with silence, slow waves or the lively programme, turning levels
// computed in decibels into linear amplitudes before they are pushed.
float from_db(double db)
{
  return static_cast<float>(std::pow(10.0, db / 20.0));
}

} // namespace

const char* history_name(History h)
{
  switch (h) {
    case History::silent:
      return "silent";
    case History::smooth:
      return "smooth";
    case History::lively:
      return "lively";
  }
  return "?";
}

void fill_history(UiInstance& ui, History h)
{
  // Reset before either path, since fill_lively and the loop below only push samples.
  ui.hist_pos   = 0;
  ui.hist_count = 0;
  if (h == History::lively) {
    fill_lively(ui);
    return;
  }
  for (int i = 0; i < HISTORY_LEN; ++i) {
    switch (h) {
      case History::silent:
        history_push(ui, 0.0f, 0.0f, 0.0f, 0.0f);
        break;
      case History::smooth: {
        // One full turn per 600 samples, so the key swings three times between -50 and -10 dB.
        const double t = i / 600.0 * 2.0 * 3.141592653589793;
        const double k = -30.0 + 20.0 * std::sin(3.0 * t);
        const double g = 6.0 + 5.0 * std::sin(2.0 * t);
        const double s = -18.0 + 6.0 * std::cos(t);
        // Reduction stays in decibels, so subtracting it attenuates the source: at i = 0, -12 - 6
        // gives -18 dB, about 0.126.
        history_push(ui, from_db(k), static_cast<float>(g), from_db(s), from_db(s - g));
        break;
      }
      case History::lively: // filled above
        break;
    }
  }
}

} // namespace kelvorande::bench
