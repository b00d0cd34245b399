// SPDX-License-Identifier: ISC
#include "host/scale_option.hpp"

#include "host/features.hpp"

#include <cstring>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

namespace kelvorande {

// Turns the host's feature list into an optional scale factor by having the host map two URIs to
// numbers, then comparing those numbers with each entry of the options array.
std::optional<float> find_scale_factor(const LV2_Feature* const* features) noexcept
{
  const auto* map = static_cast<const LV2_URID_Map*>(feature_data(features, LV2_URID__map));
  const auto* options =
    static_cast<const LV2_Options_Option*>(feature_data(features, LV2_OPTIONS__options));
  if (map == nullptr || map->map == nullptr || options == nullptr) {
    return std::nullopt;
  }
  const LV2_URID key        = map->map(map->handle, LV2_UI__scaleFactor);
  const LV2_URID float_type = map->map(map->handle, LV2_ATOM__Float);
  // URID 0 means the mapping failed; as a key it would also match an entry of key 0 that has a
  // value.
  if (key == 0 || float_type == 0) {
    return std::nullopt;
  }
  std::optional<float> factor;
  // The array ends with an entry of key 0 and a null value.
  for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
    if (o->key == key && o->type == float_type && o->size == sizeof(float) && o->value != nullptr) {
      float value = 0.0f;
      // Copied bytewise because a void pointer promises no float alignment.
      std::memcpy(&value, o->value, sizeof value);
      factor = value;
    }
  }
  return factor;
}

} // namespace kelvorande
