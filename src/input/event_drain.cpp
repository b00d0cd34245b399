// SPDX-License-Identifier: ISC
#include "input/event_drain.hpp"

#include "host/frame_gate.hpp"
#include "input/drag.hpp"

namespace kelvorande {

void drain_events(UiInstance& ui) noexcept
{
  // XPending flushes the output buffer whenever it finds the queue empty, so every drain ends
  // with a flush; it goes on after a close request until the queue is empty. Events are handled
  // one by one: motion is never merged, so each motion during a drag makes one port write.
  while (XPending(ui.display) > 0) {
    XEvent event;
    XNextEvent(ui.display, &event);
    switch (event.type) {
      case ButtonPress: // any button, the wheel's included
        handle_press(ui, event.xbutton.x / ui.scale, event.xbutton.y / ui.scale);
        break;
      case ButtonRelease:
        handle_release(ui);
        break;
      case MotionNotify:
        handle_motion(ui, event.xmotion.y / ui.scale);
        break;
      case Expose:     // neither the area nor the count matters: every draw is a whole frame
        ui.hidden = 0; // exposed, so viewable: no need to wait for the next check
        present_frame(ui);
        break;
      case ConfigureNotify:
        ui.frame_stale = 1; // a host's new size: drawn anew, unless nobody can see it
        present_frame_if_needed(ui);
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == ui.wm_delete) {
          relaxed_store(ui.quit, 1);
        }
        break;
      default:
        break;
    }
  }
  if (relaxed_load(ui.quit) != 0) {
    end_drag(ui); // no release will come: the host hears the gesture end now
  }
}

} // namespace kelvorande
