// SPDX-License-Identifier: ISC
#include "histories.hpp"

#include "meters/history.hpp"

#include <cmath>
#include <cstdint>

namespace kelvorande::bench {

namespace {

// A small fixed-seed generator: the same noise in every run.
struct Noise {
  uint32_t state = 12345u;
  double   next() // -1 .. 1
  {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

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
  ui.hist_pos   = 0;
  ui.hist_count = 0;
  Noise  noise;
  double gr = 0.0;
  for (int i = 0; i < HISTORY_LEN; ++i) {
    switch (h) {
      case History::silent:
        history_push(ui, 0.0f, 0.0f, 0.0f, 0.0f);
        break;
      case History::smooth: {
        const double t = i / 600.0 * 2.0 * 3.141592653589793;
        const double k = -30.0 + 20.0 * std::sin(3.0 * t);
        const double g = 6.0 + 5.0 * std::sin(2.0 * t);
        const double s = -18.0 + 6.0 * std::cos(t);
        history_push(ui, from_db(k), static_cast<float>(g), from_db(s), from_db(s - g));
        break;
      }
      case History::lively: {
        // A kick every half second (30 samples at the UI's rate) decaying fast, over a music bed;
        // the ducker's reduction follows with a fast attack and a slower release.
        const int    since  = i % 30;
        const double kick   = std::exp(-since / 5.0) * (1.0 + 0.03 * noise.next());
        const double key    = kick < 1e-4 ? 1e-4 * (1.0 + 0.1 * noise.next()) : kick;
        const double key_db = 20.0 * std::log10(key);
        const double target = key_db > -24.0 ? 15.0 : 0.0;
        gr += (target - gr) * (target > gr ? 0.6 : 0.12);
        const double source = 0.25 * (1.0 + 0.03 * noise.next());
        const double out    = source * std::pow(10.0, -gr / 20.0) * (1.0 + 0.03 * noise.next());
        history_push(ui, static_cast<float>(key), static_cast<float>(gr + 0.2 * noise.next()),
                     static_cast<float>(source), static_cast<float>(out));
        break;
      }
    }
  }
}

} // namespace kelvorande::bench
