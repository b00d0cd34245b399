// SPDX-License-Identifier: ISC
#include "host/host_resize.hpp"

#include "host/features.hpp"

#include <lv2/ui/ui.h>

namespace kelvorande {

// Looks the feature up afresh on each call and keeps nothing, so the host's record is needed only
// until this returns.
void tell_host_size(const LV2_Feature* const* features, int width, int height) noexcept
{
  const auto* resize = static_cast<const LV2UI_Resize*>(feature_data(features, LV2_UI__resize));
  if (resize != nullptr && resize->ui_resize != nullptr) {
    resize->ui_resize(resize->handle, width, height);
  }
}

} // namespace kelvorande
