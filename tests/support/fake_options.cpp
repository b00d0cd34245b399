// SPDX-License-Identifier: ISC
#include "fake_options.hpp"

#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>

namespace kelvorande::test {

// The feature carries this object's address as its handle, so a copied or moved map would still
// send lookups to the original.
UridMap::UridMap(bool broken)
  : broken_(broken)
  , feature_{ this, map_uri }
{
}

LV2_URID UridMap::map(const char* uri)
{
  if (broken_) {
    return 0;
  }
  // The first URI gets 1, a second one 2, and the first asked for again 1.
  for (size_t i = 0; i < uris_.size(); ++i) {
    if (uris_[i] == uri) {
      return static_cast<LV2_URID>(i + 1);
    }
  }
  uris_.emplace_back(uri);
  return static_cast<LV2_URID>(uris_.size());
}

LV2_URID UridMap::map_uri(LV2_URID_Map_Handle handle, const char* uri)
{
  return static_cast<UridMap*>(handle)->map(uri);
}

HostOptions& HostOptions::add(const char* type, const void* value, uint32_t size)
{
  const auto* bytes = static_cast<const char*>(value);
  // Copied because the callers pass the address of their own parameter, gone once they return.
  values_.emplace_back(bytes, bytes + size);
  // The value stays null until data() fills it in from values_ at the same index, so the two
  // vectors must grow together.
  options_.push_back(LV2_Options_Option{ LV2_OPTIONS_INSTANCE, 0, map_.map(LV2_UI__scaleFactor),
                                         size, map_.map(type), nullptr });
  return *this;
}

HostOptions& HostOptions::scale_factor(float value)
{
  return add(LV2_ATOM__Float, &value, sizeof value);
}

HostOptions& HostOptions::scale_factor_as_int(int value)
{
  return add(LV2_ATOM__Int, &value, sizeof value);
}

HostOptions& HostOptions::scale_factor_wrong_size(double value)
{
  return add(LV2_ATOM__Float, &value, sizeof value);
}

void* HostOptions::data()
{
  // The end row goes into a copy, so options can still be added after a call.
  std::vector<LV2_Options_Option> all = options_;
  for (size_t i = 0; i < all.size(); ++i) {
    all[i].value = values_[i].data();
  }
  all.push_back(LV2_Options_Option{ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
  terminated_ = std::move(all);
  return terminated_.data();
}

} // namespace kelvorande::test
