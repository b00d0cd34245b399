// SPDX-License-Identifier: ISC
#include "host/event_drain.hpp"

#include "host/ports.hpp"
#include "input/drag.hpp"
#include "window/event_queue.hpp"

namespace kelvorande {

void drain_events(UiInstance& ui) noexcept
{
  const PortSink ports = port_sink(ui);
  WindowEvent    event{};
  while (next_window_event(ui, &event)) {
    switch (event.type) {
      case WindowEventType::press:
        handle_press(ui, ports, event.x, event.y);
        break;
      case WindowEventType::release:
        handle_release(ui, ports);
        break;
      case WindowEventType::motion:
        handle_motion(ui, ports, event.y);
        break;
      case WindowEventType::expose:
        present_frame(ui);
        break;
      case WindowEventType::resize:
        ui.frame_stale = 1; // a host's new size: drawn anew, unless nobody can see it
        present_frame_if_needed(ui);
        break;
      case WindowEventType::close:
        relaxed_store(ui.quit, 1);
        break;
    }
  }
  if (relaxed_load(ui.quit) != 0) {
    end_drag(ui, ports); // no release will come: the host hears the gesture end now
  }
}

} // namespace kelvorande
