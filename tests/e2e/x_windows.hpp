// SPDX-License-Identifier: ISC
// Finding windows in a running X session: a host's top-level windows by process id, the plug-in
// UI embedded inside them by its size, and the top-level that holds a given window.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvorande::e2e {

// Viewable children of the root window whose _NET_WM_PID is pid.
std::vector<Window> top_levels_of_pid(Display* dpy, long pid);

// The deepest viewable window of exactly width x height strictly inside top (never top itself),
// the window an embedded UI of that size draws into.
std::optional<Window> embedded_window_of_size(Display* dpy, Window top, int width, int height);

// The child of the root window that contains win (win itself when it is one).
std::optional<Window> top_level_ancestor(Display* dpy, Window win);

// The window's title (WM_NAME), empty when it has none.
std::string window_title(Display* dpy, Window win);

// Whether win still exists on the server (mapped or not).
bool window_exists(Display* dpy, Window win);

} // namespace kelvorande::e2e
