// SPDX-License-Identifier: ISC
// The host's ui:resize feature: how the UI tells an embedding host its size.
#pragma once

#include <lv2/core/lv2.h>

namespace kelvorande {

// Calls the last offered ui:resize's ui_resize once with width x height, so the host sizes its
// container to the window. A host without the feature (or with a null function) hears nothing.
void tell_host_size(const LV2_Feature* const* features, int width, int height) noexcept;

} // namespace kelvorande
