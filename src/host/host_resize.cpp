// SPDX-License-Identifier: ISC
#include "host/host_resize.hpp"

#include <cstring>
#include <lv2/ui/ui.h>

namespace kelvorande {

void tell_host_size(const LV2_Feature* const* features, int width, int height) noexcept
{
  if (features == nullptr) {
    return;
  }
  const LV2UI_Resize* resize = nullptr;
  for (const LV2_Feature* const* f = features; *f != nullptr; ++f) {
    if ((*f)->URI != nullptr && std::strcmp((*f)->URI, LV2_UI__resize) == 0 &&
        (*f)->data != nullptr) {
      resize = static_cast<const LV2UI_Resize*>((*f)->data);
    }
  }
  if (resize != nullptr && resize->ui_resize != nullptr) {
    resize->ui_resize(resize->handle, width, height);
  }
}

} // namespace kelvorande
