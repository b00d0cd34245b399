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

} // namespace

DeviceSize device_size(double scale) noexcept
{
  return DeviceSize{ scale, static_cast<int>(CANVAS_W * scale + 0.5),
                     static_cast<int>(CANVAS_H * scale + 0.5) };
}

std::optional<double> scale_from_variable(const char* text) noexcept
{
  if (text == nullptr) {
    return std::nullopt;
  }
  // strtod takes the leading number and ignores the rest; no number gives 0.
  return within_bounds(std::strtod(text, nullptr));
}

std::optional<double> scale_from_host_factor(float factor) noexcept
{
  return within_bounds(DEFAULT_SCALE * static_cast<double>(factor));
}

double fit_to_screen(double scale, int screen_width, int screen_height) noexcept
{
  if (screen_width <= 0 || screen_height <= 0) {
    return scale;
  }
  // In whole pixels: the scale that fills them exactly gives, once rounded, a window of at most
  // that size (a scale from the fractions themselves could round the window a pixel over).
  const long   max_w = static_cast<long>(screen_width) * 95 / 100;
  const long   max_h = static_cast<long>(screen_height) * 90 / 100;
  const double fit =
    std::min(static_cast<double>(max_w) / CANVAS_W, static_cast<double>(max_h) / CANVAS_H);
  if (fit >= scale) {
    return scale;
  }
  // On a screen too small for any scale the UI draws at, the smallest one it does.
  return fit > MIN_SCALE ? fit : std::nextafter(MIN_SCALE, DEFAULT_SCALE);
}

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

DeviceSize parse_scale(const char* text) noexcept
{
  return device_size(scale_from_variable(text).value_or(DEFAULT_SCALE));
}

} // namespace kelvorande
