// SPDX-License-Identifier: ISC
// The knobs: how far a drag turns one, where a parameter value puts its pointer on its 270-degree
// sweep, and drawing it.
#pragma once

#include "render/canvas.hpp"
#include "render/frame.hpp"

namespace kelvorande {

// A knob's full travel is its parameter's full range, on screen and under a drag: the drag covers
// it in this many logical units of vertical travel.
inline constexpr float KNOB_DRAG_TRAVEL = 150.0f;

constexpr float knob_span(int knob) noexcept
{
  return knob_parameter(knob).max - knob_parameter(knob).min;
}

// Change of knob i's value per logical unit of vertical travel.
constexpr float knob_drag_step(int knob) noexcept
{
  return knob_span(knob) / KNOB_DRAG_TRAVEL;
}

// Position n of knob i (0..3) along its sweep, linear in the parameter's own unit and worked out
// in 32-bit float; limited to 0..1. A value that is not a number gives 0, the start of the sweep.
float knob_position(int knob, float value) noexcept;

// Pointer angle in radians for position n: 135 degrees (lower left) at 0, over the top to 405
// (lower right) at 1. Angles grow clockwise on screen because y grows downwards.
double knob_angle(float n) noexcept;

// Far end of knob i's pointer for position n: 0.7 of the radius from the centre, along knob_angle.
Point knob_pointer_end(int knob, float n) noexcept;

// Knob i at `value`: face, rim 1.2 wide, pointer 2 wide from the centre, and the caption centred
// below.
void draw_knob(FramePainter& p, int i, float value) noexcept;

} // namespace kelvorande
