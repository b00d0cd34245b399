// SPDX-License-Identifier: ISC
#include "host/present_receipt.hpp"

#include "host/instance.hpp"

namespace kelvorande {

void request_present_receipt(UiInstance& ui) noexcept
{
  if (ui.display == nullptr || ui.window == 0 || ui.shown_surface == nullptr) {
    return;
  }
  // An empty event mask sends it to the window's creator, this connection alone; no atom in it
  // is WM_DELETE_WINDOW, so the drain passes it by.
  XEvent receipt{};
  receipt.xclient.type         = ClientMessage;
  receipt.xclient.window       = ui.window;
  receipt.xclient.message_type = None;
  receipt.xclient.format       = 32;
  XSendEvent(ui.display, ui.window, False, NoEventMask, &receipt);
}

} // namespace kelvorande
