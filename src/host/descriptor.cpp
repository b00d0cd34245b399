// SPDX-License-Identifier: ISC
// The UI's descriptor and the library's single exported symbol.
#include "host/lifecycle.hpp"
#include "host/ports.hpp"

#include <cstring>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

namespace kelvorande {
namespace {

const LV2UI_Idle_Interface idle_iface = { ui_idle };

// Host thread. Only the idle interface is offered: no show/hide, no resize.
const void* ui_extension_data(const char* uri) noexcept
{
  if (uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0) {
    return &idle_iface;
  }
  return nullptr;
}

const LV2UI_Descriptor ui_descriptor = { "urn:kelvorande-lv2:ui", ui_instantiate, ui_cleanup,
                                         ui_port_event, ui_extension_data };

} // namespace
} // namespace kelvorande

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
  return index == 0 ? &kelvorande::ui_descriptor : nullptr;
}
