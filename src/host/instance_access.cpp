// SPDX-License-Identifier: ISC
#include "host/instance_access.hpp"

#include "host/features.hpp"
#include "instance_meters.hpp"

#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>

namespace kelvorande {

InstanceFeed find_instance_feed(const LV2_Feature* const* features) noexcept
{
  void*       instance = feature_data(features, LV2_INSTANCE_ACCESS_URI);
  const auto* access =
    static_cast<const LV2_Extension_Data_Feature*>(feature_data(features, LV2_DATA_ACCESS_URI));
  if (instance == nullptr || access == nullptr || access->data_access == nullptr) {
    return {};
  }
  const auto* meters =
    static_cast<const InstanceMetersInterface*>(access->data_access(INSTANCE_METERS_URI));
  if (meters == nullptr || meters->read == nullptr) {
    return {};
  }
  // Only the function and the handle are kept, no feature record of the host's.
  return { meters->read, instance };
}

} // namespace kelvorande
