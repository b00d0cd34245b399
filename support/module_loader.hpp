// SPDX-License-Identifier: ISC
// Finding an LV2 module's descriptor as a host does: dlopen, then the entry point with index 0.
#pragma once

#include <cstdint>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace kelvorande {

// The descriptor behind `entry_point` (lv2_descriptor, lv2ui_descriptor) of the module at `path`,
// or null with the reason. `library` receives the handle for dlclose, also on failure.
template<class Descriptor>
const Descriptor* load_descriptor(const std::string& path, const char* entry_point, void** library,
                                  std::string* why)
{
  *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (*library == nullptr) {
    *why = dlerror();
    return nullptr;
  }
  using Entry                  = const Descriptor* (*)(uint32_t);
  auto              entry      = reinterpret_cast<Entry>(dlsym(*library, entry_point));
  const Descriptor* descriptor = entry != nullptr ? entry(0) : nullptr;
  if (descriptor == nullptr) {
    *why = path + " has no " + entry_point + "(0)";
  }
  return descriptor;
}

// load_descriptor for a caller that cannot go on without the module (the tests' fake hosts):
// the module is closed again and the reason thrown.
template<class Descriptor>
const Descriptor* require_descriptor(const std::string& path, const char* entry_point,
                                     void** library)
{
  std::string       why;
  const Descriptor* descriptor = load_descriptor<Descriptor>(path, entry_point, library, &why);
  if (descriptor == nullptr) {
    if (*library != nullptr) {
      dlclose(*library);
      *library = nullptr;
    }
    throw std::runtime_error(why);
  }
  return descriptor;
}

} // namespace kelvorande
