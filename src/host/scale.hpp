// SPDX-License-Identifier: ISC
// The UI scale factor and the device size it gives: from KELVORANDE_UI_SCALE, else from the host's
// scale factor, else the default, the last two fitted to the screen.
#pragma once

#include <optional>

namespace kelvorande {

inline constexpr double DEFAULT_SCALE = 2.0;
// A scale must be above this; smaller values are not taken.
inline constexpr double MIN_SCALE = 0.25;
// Above this, the image would pass 100 MB and head for cairo's 32767-pixel limit; larger finite
// values are clamped to it.
inline constexpr double MAX_SCALE = 8.0;

// A scale not set by the variable leaves the window at most these percentages of the screen's
// width and height.
inline constexpr int SCREEN_WIDTH_PERCENT  = 95;
inline constexpr int SCREEN_HEIGHT_PERCENT = 90;

struct DeviceSize {
  double scale;
  int    width;
  int    height;
};

// The variable wins and is used as given; else the host's factor, else the default, fitted to the
// screen.
DeviceSize choose_scale(const char* variable, std::optional<float> host_factor, int screen_width,
                        int screen_height) noexcept;

} // namespace kelvorande
