// SPDX-License-Identifier: ISC
#include "ui_host.hpp"

#include <cstdint>
#include <lv2/instance-access/instance-access.h>

namespace kelvorande {

// Runs a plugin UI in the preview's own process: open() loads the module and keeps the instance in
// module_, and idle() and port_event() check that instance first, so they do nothing while it is
// null.
UiHost::~UiHost()
{
  close();
}

bool UiHost::open(const std::string& module_path, LV2UI_Write_Function write,
                  LV2UI_Controller controller, const EffectAccess& effect, std::string* why)
{
  const LV2UI_Descriptor* descriptor = module_.load(module_path, "lv2ui_descriptor", why);
  if (descriptor == nullptr) {
    return false;
  }
  idle_iface_ =
    static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
  LV2UI_Widget widget = nullptr;
  // In process, as the preview is, the UI may read its own effect instance's meters.
  data_access_.data_access           = effect.extension_data;
  const LV2_Feature  instance_access = { LV2_INSTANCE_ACCESS_URI, effect.instance };
  const LV2_Feature  data_access     = { LV2_DATA_ACCESS_URI, &data_access_ };
  // These arrays end in a null entry and live only for this call, while data_access_ is a member
  // and outlasts it.
  const LV2_Feature* with_effect[]   = { &instance_access, &data_access, nullptr };
  const LV2_Feature* without[]       = { nullptr };
  // Both halves are needed to reach the meters; otherwise the UI gets an empty list, not a null
  // one.
  const bool         reachable = effect.instance != nullptr && effect.extension_data != nullptr;
  const LV2_Feature* const* features = reachable ? with_effect : without;
  module_.hold(
    descriptor->instantiate(descriptor, DUCKER_URI, "", write, controller, &widget, features));
  if (module_.instance() == nullptr) {
    *why = "the UI could not be created (no X display?)";
    return false;
  }
  // The widget is an X window ID carried in a pointer, not an address.
  window_ = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
  return true;
}

void UiHost::close()
{
  module_.close();
  // Points to data inside the module, so it goes with it.
  idle_iface_ = nullptr;
}

bool UiHost::idle()
{
  // A nonzero result from the UI's idle means it has quit, which gives false here.
  return module_.instance() != nullptr && idle_iface_ != nullptr &&
         idle_iface_->idle(module_.instance()) == 0;
}

void UiHost::port_event(uint32_t port, float value)
{
  if (module_.instance() != nullptr) {
    // Format 0 means one plain float, hence the size of value.
    module_.descriptor()->port_event(module_.instance(), port, sizeof value, 0, &value);
  }
}

} // namespace kelvorande
