// SPDX-License-Identifier: ISC
// The host's scale factor, offered as the ui:scaleFactor option.
#pragma once

#include <lv2/core/lv2.h>
#include <optional>

namespace kelvorande {

// The value of the ui:scaleFactor option when the host's options feature carries it as one
// atom:Float; the last such option wins. None without urid:map (the keys cannot be known), without
// the options feature, or when the option has another type or size. The value is not judged here.
std::optional<float> find_scale_factor(const LV2_Feature* const* features) noexcept;

} // namespace kelvorande
