// SPDX-License-Identifier: ISC
// The mixer strip's picture of the ducking, drawn from values alone (no host, no cairo): the
// last few seconds of gain reduction, newest at the right, as an area in the GR colour hanging
// from the top edge into the well, and the key's level as a thin trace over it, edged in the
// well's dark.
#pragma once

#include "strip_history.hpp"

#include <cstdint>

namespace kelvorande::ducker {

// The steps the picture's width stands for: four seconds at 60 steps a second.
inline constexpr uint32_t STRIP_SPAN = 240;

// An opaque ARGB32 image (0xAARRGGBB words; opaque, so premultiplied as it is); `stride` counts
// pixels.
struct StripPixels {
  uint32_t* data;
  int       width;
  int       height;
  int       stride;
};

// The picture's colours as ARGB32 words (from the palette).
uint32_t strip_argb_gr() noexcept;
uint32_t strip_argb_well() noexcept;
uint32_t strip_argb_key() noexcept;

// True when a step draws nothing: its reduction too small to show and its key below the trace's
// floor. While every shown step is such, the picture is the bare well.
bool draws_nothing(StripStep step) noexcept;

// Draws every pixel of `target`: the newest `STRIP_SPAN` of `count` steps (oldest first) across
// the width, the newest at the right edge; where fewer steps exist, the left part stays bare.
// Any width and height of at least 1; a column stands for one step or several (the deepest
// reduction and the loudest key of them).
void draw_strip_picture(const StripStep* steps, uint32_t count, const StripPixels& target) noexcept;

} // namespace kelvorande::ducker
