// SPDX-License-Identifier: ISC
#include "host/features.hpp"

#include <cstdint>
#include <cstring>
#include <lv2/ui/ui.h>

namespace kelvorande {

Window find_parent(const LV2_Feature* const* features) noexcept
{
  Window parent = 0;
  if (features == nullptr) {
    return parent;
  }
  for (const LV2_Feature* const* f = features; *f != nullptr; ++f) {
    const char* uri = (*f)->URI;
    if (uri != nullptr && std::strcmp(uri, LV2_UI__parent) == 0 && (*f)->data != nullptr) {
      // The data pointer carries the window id itself.
      parent = static_cast<Window>(reinterpret_cast<uintptr_t>((*f)->data));
    }
  }
  return parent;
}

} // namespace kelvorande
