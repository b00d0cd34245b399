#include "host/scale.hpp"

#include "render/canvas.hpp"

#include <cmath>
#include <cstdlib>

namespace kelvorande {

DeviceSize parse_scale(const char* text) noexcept
{
  double scale = DEFAULT_SCALE;
  if (text != nullptr) {
    // strtod takes the leading number and ignores the rest; no number gives 0.
    const double v = std::strtod(text, nullptr);
    if (std::isfinite(v) && v > 0.25) {
      scale = v > MAX_SCALE ? MAX_SCALE : v;
    }
  }
  // One half added, then the fraction dropped.
  return DeviceSize{ scale, static_cast<int>(CANVAS_W * scale + 0.5),
                     static_cast<int>(CANVAS_H * scale + 0.5) };
}

} // namespace kelvorande
