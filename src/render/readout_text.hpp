// SPDX-License-Identifier: ISC
// The readouts' texts: a knob's value in its unit, and a gain reduction in dB, as a musician
// reads them. Plain formatting into a fixed buffer, so a frame allocates nothing for them.
#pragma once

#include <cstddef>

namespace kelvorande {

// Room for the longest text with plenty to spare ("-72.0 dB", "-66.0 dB": eight characters).
inline constexpr size_t READOUT_CHARS = 16;

// Knob i's value (0..3: Threshold, Amount, Attack, Release) as the effect uses it: limited to the
// parameter's range, as the knob's pointer is. The levels in dB with one decimal ("-24.0 dB"); the
// times in the steps a musician sets them in: tenths of a millisecond below 10 ms ("0.5 ms"),
// whole milliseconds below a second ("10 ms", "200 ms"), hundredths of a second from there on
// ("1.20 s"). A value that is not a number reads "-".
void knob_value_text(int knob, float value, char (&out)[READOUT_CHARS]) noexcept;

// A gain reduction of `reduction_db` (positive: reduced) as the level change it makes, with one
// decimal: 6.2 dB reads "-6.2 dB". None, a negative one and one that is not a number read "0.0 dB",
// as the GR bar draws no fill for them; so does one that rounds to nothing, never "-0.0 dB".
void reduction_text(float reduction_db, char (&out)[READOUT_CHARS]) noexcept;

} // namespace kelvorande
