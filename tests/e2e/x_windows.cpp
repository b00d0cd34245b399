// SPDX-License-Identifier: ISC
#include "x_windows.hpp"

#include <X11/Xatom.h>

namespace kelvorande::e2e {
namespace {

// Copies the list that XQueryTree allocates, so callers have nothing to free. Children come in
// stacking order, bottom first; a failed query looks the same as a window without children.
std::vector<Window> children_of(Display* dpy, Window win)
{
  Window       root = 0, parent = 0;
  Window*      kids = nullptr;
  unsigned int n    = 0;
  if (XQueryTree(dpy, win, &root, &parent, &kids, &n) == 0) {
    return {};
  }
  std::vector<Window> out(kids, kids + n);
  if (kids != nullptr) {
    XFree(kids);
  }
  return out;
}

// IsViewable means that the window and all its ancestors are mapped. On success attrs is left
// filled for the caller to use.
bool is_viewable(Display* dpy, Window win, XWindowAttributes* attrs)
{
  return XGetWindowAttributes(dpy, win, attrs) != 0 && attrs->map_state == IsViewable;
}

std::optional<long> wm_pid(Display* dpy, Window win)
{
  const Atom          net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
  Atom                type       = None;
  int                 format     = 0;
  unsigned long       count = 0, after = 0;
  unsigned char*      data = nullptr;
  std::optional<long> pid;
  // A missing property still returns Success, with format 0 and no items, hence the checks on
  // format and count. Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux, so
  // the value is read through unsigned long.
  if (XGetWindowProperty(dpy, win, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32 && count == 1) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  // Xlib can return a buffer even when the checks above reject its content, so it is freed on
  // every path.
  if (data != nullptr) {
    XFree(data);
  }
  return pid;
}

// Depth-first: a match below a match wins, so a host's same-sized wrapper (an XEmbed plug, say)
// gives way to the UI's own window inside it.
std::optional<Window> deepest_match(Display* dpy, Window win, int width, int height)
{
  for (const Window kid : children_of(dpy, win)) {
    XWindowAttributes attrs;
    // Nothing below an unmapped window can be viewable, so the whole subtree is skipped.
    if (!is_viewable(dpy, kid, &attrs)) {
      continue;
    }
    if (auto below = deepest_match(dpy, kid, width, height)) {
      return below;
    }
    if (attrs.width == width && attrs.height == height) {
      return kid;
    }
  }
  return std::nullopt;
}

} // namespace

std::vector<Window> top_levels_of_pid(Display* dpy, long pid)
{
  std::vector<Window> out;
  for (const Window top : children_of(dpy, DefaultRootWindow(dpy))) {
    XWindowAttributes attrs;
    // A window without a readable pid yields an empty optional, which never equals pid.
    if (is_viewable(dpy, top, &attrs) && wm_pid(dpy, top) == pid) {
      out.push_back(top);
    }
  }
  return out;
}

std::optional<Window> embedded_window_of_size(Display* dpy, Window top, int width, int height)
{
  return deepest_match(dpy, top, width, height);
}

// Climbs one parent at a time until the parent is the root. A query that fails on the way, as when
// a window is destroyed meanwhile, gives none.
std::optional<Window> top_level_ancestor(Display* dpy, Window win)
{
  const Window root = DefaultRootWindow(dpy);
  while (win != root) {
    Window       r = 0, parent = 0;
    Window*      kids = nullptr;
    unsigned int n    = 0;
    if (XQueryTree(dpy, win, &r, &parent, &kids, &n) == 0) {
      return std::nullopt;
    }
    if (kids != nullptr) {
      XFree(kids);
    }
    if (parent == root) {
      return win;
    }
    win = parent;
  }
  // Reached only when win was the root itself, which has no top-level.
  return std::nullopt;
}

std::string window_title(Display* dpy, Window win)
{
  char*       name = nullptr;
  std::string out;
  if (XFetchName(dpy, win, &name) != 0 && name != nullptr) {
    out = name;
  }
  if (name != nullptr) {
    XFree(name);
  }
  return out;
}

// A missing window raises BadWindow, and Xlib's default handler ends the process on it. The caller
// must have installed a handler that returns, as xprobe's main does.
bool window_exists(Display* dpy, Window win)
{
  XWindowAttributes attrs;
  return XGetWindowAttributes(dpy, win, &attrs) != 0;
}

} // namespace kelvorande::e2e
