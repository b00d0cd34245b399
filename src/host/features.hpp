// SPDX-License-Identifier: ISC
// Reading the host's feature array.
#pragma once

#include <X11/Xlib.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

namespace kelvorande {

// The data of the last entry with this URI and non-null data; an entry with null data or a null
// URI changes nothing. Null when there is none or when `features` itself is null.
void* feature_data(const LV2_Feature* const* features, const char* uri) noexcept;

// The parent window offered through LV2_UI__parent, by the rule of feature_data. 0 when there is
// none.
Window find_parent(const LV2_Feature* const* features) noexcept;

// A copy of the host's LV2_UI__touch record, by the rule of feature_data; all null when there is
// none, so that a null `touch` function means "no gestures reported".
LV2UI_Touch find_touch(const LV2_Feature* const* features) noexcept;

} // namespace kelvorande
