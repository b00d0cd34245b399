// SPDX-License-Identifier: ISC
// A host's urid:map and options features, as a host hands them to the UI.
#pragma once

#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <string>
#include <vector>

namespace kelvorande::test {

// Maps each URI to its place in the list, from 1; `broken` maps everything to 0.
class UridMap {
public:
  explicit UridMap(bool broken = false);
  LV2_URID      map(const char* uri);
  LV2_URID_Map* feature() { return &feature_; }

private:
  static LV2_URID          map_uri(LV2_URID_Map_Handle handle, const char* uri);
  bool                     broken_;
  std::vector<std::string> uris_;
  LV2_URID_Map             feature_;
};

// An options array, terminated as the standard says; values are kept alive here.
class HostOptions {
public:
  explicit HostOptions(UridMap& map)
    : map_(map)
  {
  }
  // ui:scaleFactor as an atom:Float.
  HostOptions& scale_factor(float value);
  // ui:scaleFactor with a value of another type (atom:Int) or size.
  HostOptions& scale_factor_as_int(int value);
  HostOptions& scale_factor_wrong_size(double value);

  // The array for the options feature's data, valid until the next call.
  void* data();

private:
  HostOptions& add(const char* type, const void* value, uint32_t size);

  UridMap&                        map_;
  std::vector<std::vector<char>>  values_;
  std::vector<LV2_Options_Option> options_;
  std::vector<LV2_Options_Option> terminated_;
};

} // namespace kelvorande::test
