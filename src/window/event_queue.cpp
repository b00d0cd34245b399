// SPDX-License-Identifier: ISC
#include "window/event_queue.hpp"

namespace kelvorande {

bool next_window_event(UiWindow& w, WindowEvent* out) noexcept
{
  // XPending flushes the output buffer whenever it finds the queue empty, so every drain ends
  // with a flush. Events are read one by one: motion is never merged, so each motion during a
  // drag makes one port write.
  while (XPending(w.display) > 0) {
    XEvent event;
    XNextEvent(w.display, &event);
    switch (event.type) {
      case ButtonPress:
        *out = { WindowEventType::press, event.xbutton.x / w.scale, event.xbutton.y / w.scale };
        return true;
      case ButtonRelease:
        *out = { WindowEventType::release, 0.0, 0.0 };
        return true;
      case MotionNotify:
        *out = { WindowEventType::motion, event.xmotion.x / w.scale, event.xmotion.y / w.scale };
        return true;
      case Expose:    // neither the area nor the count matters: every draw is a whole frame
        w.hidden = 0; // exposed, so viewable: no need to wait for the next check
        *out     = { WindowEventType::expose, 0.0, 0.0 };
        return true;
      case ConfigureNotify:
        *out = { WindowEventType::resize, 0.0, 0.0 };
        return true;
      case ClientMessage: // the present receipt (present_receipt.hpp) is passed by here
        if (static_cast<Atom>(event.xclient.data.l[0]) == w.wm_delete) {
          *out = { WindowEventType::close, 0.0, 0.0 };
          return true;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

} // namespace kelvorande
