// SPDX-License-Identifier: ISC
// Knob maths: where a parameter value puts a knob's pointer on its 270-degree sweep.
#pragma once

#include "render/canvas.hpp"

namespace kelvorande {

// Position n of knob i (0..3) along its sweep, linear in the parameter's own unit and worked out
// in 32-bit float; limited to 0..1. A value that is not a number gives 0, the start of the sweep.
float knob_position(int knob, float value) noexcept;

// Pointer angle in radians for position n: 135 degrees (lower left) at 0, over the top to 405
// (lower right) at 1. Angles grow clockwise on screen because y grows downwards.
double knob_angle(float n) noexcept;

// Far end of knob i's pointer for position n: 0.7 of the radius from the centre, along knob_angle.
Point knob_pointer_end(int knob, float n) noexcept;

} // namespace kelvorande
