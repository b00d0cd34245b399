// SPDX-License-Identifier: ISC
#include "window/present_receipt.hpp"

namespace kelvorande {

void request_present_receipt(const UiWindow& w, const FrameTarget& target) noexcept
{
  if (w.display == nullptr || w.window == 0 || target.shown_surface == nullptr) {
    return;
  }
  // An empty event mask sends it to the window's creator, this connection alone; no atom in it
  // is WM_DELETE_WINDOW, so the drain passes it by.
  XEvent receipt{};
  receipt.xclient.type         = ClientMessage;
  receipt.xclient.window       = w.window;
  receipt.xclient.message_type = None;
  receipt.xclient.format       = 32;
  XSendEvent(w.display, w.window, False, NoEventMask, &receipt);
}

} // namespace kelvorande
