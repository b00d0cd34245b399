// SPDX-License-Identifier: ISC
#include "host/scale.hpp"

#include "render/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvorande {
namespace {

std::optional<double> within_bounds(double scale) noexcept
{
  if (!std::isfinite(scale) || scale <= MIN_SCALE) {
    return std::nullopt;
  }
  return std::min(scale, MAX_SCALE);
}

// The window's size at a scale: 900 x 460 times the scale, one half added, the fraction dropped.
DeviceSize device_size(double scale) noexcept
{
  return DeviceSize{ scale, static_cast<int>(CANVAS_W * scale + 0.5),
                     static_cast<int>(CANVAS_H * scale + 0.5) };
}

// The variable's scale. Unset, no leading number, 0.25 or less, infinite or NaN: none.
std::optional<double> scale_from_variable(const char* text) noexcept
{
  if (text == nullptr) {
    return std::nullopt;
  }
  // strtod takes the leading number and ignores the rest; no number gives 0.
  return within_bounds(std::strtod(text, nullptr));
}

// The scale for a host's scale factor: the design's natural size on a normal screen is scale 2,
// so twice the factor, within the variable's bounds. Infinite, NaN, 0 or negative: none (doubled,
// each is out of those bounds).
std::optional<double> scale_from_host_factor(float factor) noexcept
{
  return within_bounds(DEFAULT_SCALE * static_cast<double>(factor));
}

// The largest scale, at most `scale`, at which the window fits within 95 % of the screen's width
// and 90 % of its height. A screen without a size leaves the scale as it is; the result stays above
// MIN_SCALE however small the screen.
double fit_to_screen(double scale, int screen_width, int screen_height) noexcept
{
  if (screen_width <= 0 || screen_height <= 0) {
    return scale;
  }
  // In whole pixels: the scale that fills them exactly gives, once rounded, a window of at most
  // that size (a scale from the fractions themselves could round the window a pixel over).
  const long   max_w = static_cast<long>(screen_width) * SCREEN_WIDTH_PERCENT / 100;
  const long   max_h = static_cast<long>(screen_height) * SCREEN_HEIGHT_PERCENT / 100;
  const double fit =
    std::min(static_cast<double>(max_w) / CANVAS_W, static_cast<double>(max_h) / CANVAS_H);
  if (fit >= scale) {
    return scale;
  }
  // On a screen too small for any scale the UI draws at, the smallest one it does.
  return fit > MIN_SCALE ? fit : std::nextafter(MIN_SCALE, DEFAULT_SCALE);
}

} // namespace

DeviceSize choose_scale(const char* variable, std::optional<float> host_factor, int screen_width,
                        int screen_height) noexcept
{
  if (const std::optional<double> given = scale_from_variable(variable)) {
    return device_size(*given);
  }
  std::optional<double> wanted;
  if (host_factor) {
    wanted = scale_from_host_factor(*host_factor);
  }
  return device_size(fit_to_screen(wanted.value_or(DEFAULT_SCALE), screen_width, screen_height));
}

} // namespace kelvorande
