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

// A module loaded as a host loads it, with at most one instance of it made through its
// descriptor: close() cleans the instance up, then unloads the module, on every path (the
// destructor closes too). LV2_Handle and LV2UI_Handle are both plain pointers.
template<class Descriptor>
class LoadedModule {
public:
  LoadedModule()                               = default;
  LoadedModule(const LoadedModule&)            = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  ~LoadedModule() { close(); }

  // The descriptor behind `entry_point`, or null with the reason.
  const Descriptor* load(const std::string& path, const char* entry_point, std::string* why)
  {
    close();
    descriptor_ = load_descriptor<Descriptor>(path, entry_point, &library_, why);
    return descriptor_;
  }
  const Descriptor* descriptor() const { return descriptor_; }

  // Takes the instance made through descriptor(), for close() to clean up.
  void  hold(void* instance) { instance_ = instance; }
  void* instance() const { return instance_; }

  void close() noexcept
  {
    if (instance_ != nullptr) {
      descriptor_->cleanup(instance_);
      instance_ = nullptr;
    }
    descriptor_ = nullptr;
    if (library_ != nullptr) {
      dlclose(library_);
      library_ = nullptr;
    }
  }

private:
  void*             library_    = nullptr;
  const Descriptor* descriptor_ = nullptr;
  void*             instance_   = nullptr;
};

} // namespace kelvorande
