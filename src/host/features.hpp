// SPDX-License-Identifier: ISC
// Reading the host's feature array.
#pragma once

#include <X11/Xlib.h>
#include <lv2/core/lv2.h>

namespace kelvorande {

// The parent window offered through LV2_UI__parent: the last entry with data wins, an entry with
// null data or a null URI changes nothing. 0 when there is none.
Window find_parent(const LV2_Feature* const* features) noexcept;

} // namespace kelvorande
