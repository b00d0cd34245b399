// The UI scale factor from KELVORANDE_UI_SCALE and the device size it gives.
#pragma once

namespace kelvorande {

inline constexpr double DEFAULT_SCALE = 2.0;
// Above this, the image would pass 100 MB and head for cairo's 32767-pixel limit; larger finite
// values are clamped to it.
inline constexpr double MAX_SCALE = 8.0;

struct DeviceSize {
  double scale;
  int    width;
  int    height;
};

// Unset, no leading number, 0.25 or less, infinite or NaN: the default 2.0.
DeviceSize parse_scale(const char* text) noexcept;

} // namespace kelvorande
