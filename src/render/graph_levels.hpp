// SPDX-License-Identifier: ISC
// Level samples on the graph's level axis, shared by the traces and their tests.
#pragma once

#include "render/canvas.hpp"

#include <cmath>

namespace kelvorande {

// A linear level to y, through its dB value in double precision. A level of 0 is -inf dB and a
// negative or NaN level a NaN dB; db_to_y puts both on the bottom edge, above 1.0 on the top.
inline double level_to_y(float level) noexcept
{
  return db_to_y(20.0 * std::log10(static_cast<double>(level)));
}

} // namespace kelvorande
