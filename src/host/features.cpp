// SPDX-License-Identifier: ISC
#include "host/features.hpp"

#include <cstdint>
#include <cstring>

namespace kelvorande {

// One linear scan up to the array's null entry serves both finders, which read its result as a
// window id or copy the record behind it.
void* feature_data(const LV2_Feature* const* features, const char* uri) noexcept
{
  void* data = nullptr;
  if (features == nullptr) {
    return data;
  }
  for (const LV2_Feature* const* f = features; *f != nullptr; ++f) {
    if ((*f)->URI != nullptr && std::strcmp((*f)->URI, uri) == 0 && (*f)->data != nullptr) {
      // No early exit here: with parents 5 and 9 in that order, 9 is returned.
      data = (*f)->data;
    }
  }
  return data;
}

Window find_parent(const LV2_Feature* const* features) noexcept
{
  // The data pointer carries the window id itself.
  return static_cast<Window>(reinterpret_cast<uintptr_t>(feature_data(features, LV2_UI__parent)));
}

LV2UI_Touch find_touch(const LV2_Feature* const* features) noexcept
{
  const auto* touch = static_cast<const LV2UI_Touch*>(feature_data(features, LV2_UI__touch));
  return touch != nullptr ? *touch : LV2UI_Touch{ nullptr, nullptr };
}

} // namespace kelvorande
