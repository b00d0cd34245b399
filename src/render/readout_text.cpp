// SPDX-License-Identifier: ISC
#include "render/readout_text.hpp"

#include "render/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvorande {

namespace {

// Rounded to `per_unit` steps first, so that the unit and the number of decimals are chosen for
// the text as it will read (9.96 ms reads "10 ms", not "10.0 ms"), and a value that rounds to
// zero is +0 (never "-0.0").
double rounded(double v, double per_unit) noexcept
{
  const double r = std::round(v * per_unit) / per_unit;
  return r == 0.0 ? 0.0 : r;
}

void time_text(double ms, char (&out)[READOUT_CHARS]) noexcept
{
  if (const double tenths = rounded(ms, 10.0); tenths < 10.0) {
    std::snprintf(out, sizeof out, "%.1f ms", tenths);
  } else if (const double whole = rounded(ms, 1.0); whole < 1000.0) {
    std::snprintf(out, sizeof out, "%.0f ms", whole);
  } else {
    std::snprintf(out, sizeof out, "%.2f s", rounded(ms / 1000.0, 100.0));
  }
}

} // namespace

void knob_value_text(int knob, float value, char (&out)[READOUT_CHARS]) noexcept
{
  if (std::isnan(value)) {
    std::snprintf(out, sizeof out, "-");
    return;
  }
  const Parameter& range = knob_parameter(knob);
  const double     v     = std::clamp(value, range.min, range.max); // the infinities too
  if (KNOB_PORTS[knob] == PORT_ATTACK || KNOB_PORTS[knob] == PORT_RELEASE) {
    time_text(v, out);
  } else {
    std::snprintf(out, sizeof out, "%.1f dB", rounded(v, 10.0));
  }
}

void reduction_text(float reduction_db, char (&out)[READOUT_CHARS]) noexcept
{
  // `!(> 0)` also takes NaN. A gain reduction has no more than about 66 dB (GAIN_FLOOR); the
  // limit only keeps the text short whatever the history holds.
  const double r = rounded(std::min(static_cast<double>(reduction_db), 999.9), 10.0);
  if (!(r > 0.0)) {
    std::snprintf(out, sizeof out, "0.0 dB");
    return;
  }
  std::snprintf(out, sizeof out, "-%.1f dB", r);
}

} // namespace kelvorande
