// SPDX-License-Identifier: ISC
// Reaching the UI's own effect instance through the host's instance-access and data-access
// features, which in-process hosts offer.
#pragma once

#include "state/instance_feed.hpp"

#include <lv2/core/lv2.h>

namespace kelvorande {

// The effect's meters interface for this UI's instance, looked up once. Empty (the file is read)
// without either feature, with null data in either, a null data_access, or when the effect does
// not offer the interface. The last entry of each feature with data wins.
InstanceFeed find_instance_feed(const LV2_Feature* const* features) noexcept;

} // namespace kelvorande
