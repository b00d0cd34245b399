#include "input/event_drain.hpp"

#include "render/draw.hpp"

namespace kelvorande {

void drain_events(UiInstance& ui) noexcept
{
  // XPending flushes the output buffer whenever it finds the queue empty, so every drain ends
  // with a flush; it goes on after a close request until the queue is empty.
  while (XPending(ui.display) > 0) {
    XEvent event;
    XNextEvent(ui.display, &event);
    switch (event.type) {
      case Expose:
      case ConfigureNotify:
        draw(ui);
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
}

} // namespace kelvorande
