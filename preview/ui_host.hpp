// SPDX-License-Identifier: ISC
// The preview's host side of the UI: finds the module as a host does (dlopen +
// lv2ui_descriptor), instantiates it as a top-level window and idles it.
#pragma once

#include "effect_host.hpp"
#include "module_loader.hpp"

#include <X11/Xlib.h>
#include <lv2/core/lv2.h>
#include <lv2/data-access/data-access.h>
#include <lv2/ui/ui.h>
#include <string>

namespace kelvorande {

class UiHost {
public:
  ~UiHost();

  // Loads the module and instantiates the UI; false with the reason on failure.
  bool open(const std::string& module_path, LV2UI_Write_Function write, LV2UI_Controller controller,
            const EffectAccess& effect, std::string* why);
  void close();

  // One idle call; true while the UI is still open.
  bool   idle();
  void   port_event(uint32_t port, float value);
  Window window() const { return window_; }

private:
  LoadedModule<LV2UI_Descriptor> module_;
  const LV2UI_Idle_Interface*    idle_iface_ = nullptr;
  Window                         window_     = 0;
  LV2_Extension_Data_Feature     data_access_{}; // alive as long as the UI
};

} // namespace kelvorande
