// SPDX-License-Identifier: ISC
// Meter bars: how much of a track a level or a gain reduction fills, and the bars themselves.
#pragma once

#include "render/canvas.hpp"
#include "render/faces.hpp"
#include "render/frame.hpp"

namespace kelvorande {

// Fill of a level bar as a fraction of its track, 0 meaning no fill: a negative level, a level of
// 0.002 or less and a level that is not a number draw nothing; 1.0 and more fill the whole track.
// The comparisons are made on the 32-bit value, so 0.002f itself draws nothing.
float bar_fill_fraction(float value) noexcept;

// Fill of the GR bar for a linear gain, 48 dB of reduction filling the whole track, 0 meaning no
// fill. The reduction is the history's (gain_reduction_db): a gain of 0.0005 or less (or not a
// number) counts as none; a gain above 1 is a negative reduction and draws nothing.
float gr_fill_fraction(float gain) noexcept;

// One 18-high level bar on its track: caption, track, fill from the left, outline.
void draw_bar(FramePainter& p, const char* caption, const Face& track, float value,
              Rgb fill) noexcept;

// The GR bar for a linear gain, the same way on its smaller track, with its dB scale below.
void draw_gr_bar(FramePainter& p, float gain) noexcept;

} // namespace kelvorande
