// SPDX-License-Identifier: ISC
#include "window_title.hpp"

#include <cstring>

namespace kelvorande {

// Makes its change over a short-lived connection, so the window must already exist on the server
// when this runs.
void set_window_title(Window window, const char* title)
{
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    return;
  }
  XStoreName(dpy, window, title);
  const Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
  const Atom utf8        = XInternAtom(dpy, "UTF8_STRING", False);
  // Format 8 counts in bytes, so strlen gives the length of UTF-8 text without its terminator.
  XChangeProperty(dpy, window, net_wm_name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  XCloseDisplay(dpy); // sends the requests
}

} // namespace kelvorande
