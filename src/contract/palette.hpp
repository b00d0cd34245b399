// SPDX-License-Identifier: ISC
// The palette, one name per colour: the UI's frame draws in it, and so does the effect's picture
// in a host's mixer strip, so that the strip speaks the graph's colours.
#pragma once

#include "rgb.hpp"

namespace kelvorande {

inline constexpr Rgb COL_BACKGROUND{ 0.125, 0.125, 0.145 };
inline constexpr Rgb COL_PANEL{ 0.15, 0.15, 0.175 };
inline constexpr Rgb COL_GRID{ 0.2, 0.2, 0.235 };
inline constexpr Rgb COL_TEXT{ 0.72, 0.72, 0.76 };
inline constexpr Rgb COL_GR_SCALE{ 0.55, 0.55, 0.62 };
inline constexpr Rgb COL_KEY{ 0.3, 0.79, 0.94 };
inline constexpr Rgb COL_SOURCE{ 0.88, 0.36, 0.6 };
inline constexpr Rgb COL_OUT{ 0.91, 0.91, 0.94 };
inline constexpr Rgb COL_THRESHOLD{ 0.88, 0.56, 0.2 };
inline constexpr Rgb COL_GR{ 0.85, 0.32, 0.32 };
inline constexpr Rgb COL_AMOUNT{ 0.91, 0.76, 0.23 };
inline constexpr Rgb COL_WELL{ 0.1, 0.1, 0.12 };
inline constexpr Rgb COL_RIM{ 0.28, 0.28, 0.33 };
inline constexpr Rgb COL_HIGHLIGHT{ 0.88, 0.88, 0.91 };
inline constexpr Rgb COL_KEYPASS_ON{ 0.2, 0.55, 0.26 };
inline constexpr Rgb COL_BAR_OUTLINE{ 0.24, 0.24, 0.28 };

} // namespace kelvorande
