// SPDX-License-Identifier: ISC
#include "window/visibility.hpp"

namespace kelvorande {

bool visibility_check_due(int64_t now, int64_t last_check) noexcept
{
  return last_check == 0 || now - last_check >= VISIBILITY_CHECK_NS || now < last_check;
}

bool update_visibility(UiWindow& w, int64_t now) noexcept
{
  if (!visibility_check_due(now, w.visibility_checked_ns)) {
    return false;
  }
  w.visibility_checked_ns = now;
  // IsViewable: the window and every ancestor mapped. A window that is gone (its parent
  // destroyed) fails the request, whose error our handler swallows: nothing to draw then either.
  XWindowAttributes attrs{};
  const bool        viewable =
    XGetWindowAttributes(w.display, w.window, &attrs) != 0 && attrs.map_state == IsViewable;
  const bool again = viewable && w.hidden;
  w.hidden         = viewable ? 0 : 1;
  return again;
}

} // namespace kelvorande
