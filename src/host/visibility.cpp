// SPDX-License-Identifier: ISC
#include "host/visibility.hpp"

#include "host/instance.hpp"

namespace kelvorande {

bool visibility_check_due(int64_t now, int64_t last_check) noexcept
{
  return last_check == 0 || now - last_check >= VISIBILITY_CHECK_NS || now < last_check;
}

void update_visibility(UiInstance& ui, int64_t now) noexcept
{
  if (!visibility_check_due(now, ui.visibility_checked_ns)) {
    return;
  }
  ui.visibility_checked_ns = now;
  // IsViewable: the window and every ancestor mapped. A window that is gone (its parent
  // destroyed) fails the request, whose error our handler swallows: nothing to draw then either.
  XWindowAttributes attrs{};
  const bool        viewable =
    XGetWindowAttributes(ui.display, ui.window, &attrs) != 0 && attrs.map_state == IsViewable;
  if (viewable && ui.hidden) {
    ui.frame_stale = 1; // the server threw the picture away while the window was unmapped
  }
  ui.hidden = viewable ? 0 : 1;
}

} // namespace kelvorande
