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

struct DeviceSize {
  double scale;
  int    width;
  int    height;
};

// The window's size at a scale: 900 x 460 times the scale, one half added, the fraction dropped.
DeviceSize device_size(double scale) noexcept;

// The variable's scale. Unset, no leading number, 0.25 or less, infinite or NaN: none.
std::optional<double> scale_from_variable(const char* text) noexcept;

// The scale for a host's scale factor: the design's natural size on a normal screen is scale 2,
// so twice the factor, within the variable's bounds. Infinite, NaN, 0 or negative: none.
std::optional<double> scale_from_host_factor(float factor) noexcept;

// The largest scale, at most `scale`, at which the window fits within 95 % of the screen's width
// and 90 % of its height. A screen without a size leaves the scale as it is; the result stays above
// MIN_SCALE however small the screen.
double fit_to_screen(double scale, int screen_width, int screen_height) noexcept;

// The variable wins and is used as given; else the host's factor, else the default, fitted to the
// screen.
DeviceSize choose_scale(const char* variable, std::optional<float> host_factor, int screen_width,
                        int screen_height) noexcept;

// The variable alone: its scale, else the default.
DeviceSize parse_scale(const char* text) noexcept;

} // namespace kelvorande
