// SPDX-License-Identifier: ISC
#include "meters/gain_reduction.hpp"

#include <cmath>

namespace kelvorande {

float gain_reduction_db(float gain) noexcept
{
  // Strict comparison against the single-precision constant; NaN fails it too.
  if (gain > GAIN_FLOOR) {
    return -20.0f * std::log10(gain); // float overload: computed in single precision
  }
  return 0.0f;
}

} // namespace kelvorande
