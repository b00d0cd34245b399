// SPDX-License-Identifier: ISC
#include "host/instance_access.hpp"

#include "meters/instance_meters.hpp"

#include <cstring>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>

namespace kelvorande {

InstanceFeed find_instance_feed(const LV2_Feature* const* features) noexcept
{
  void*                             instance = nullptr;
  const LV2_Extension_Data_Feature* access   = nullptr;
  if (features == nullptr) {
    return {};
  }
  for (const LV2_Feature* const* f = features; *f != nullptr; ++f) {
    const char* uri = (*f)->URI;
    if (uri == nullptr || (*f)->data == nullptr) {
      continue;
    }
    if (std::strcmp(uri, LV2_INSTANCE_ACCESS_URI) == 0) {
      instance = (*f)->data;
    } else if (std::strcmp(uri, LV2_DATA_ACCESS_URI) == 0) {
      access = static_cast<const LV2_Extension_Data_Feature*>((*f)->data);
    }
  }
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
