// SPDX-License-Identifier: ISC
#include "window/window.hpp"

#include "palette.hpp"
#include "window/x_errors.hpp"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace kelvorande {

WindowSurfaceFn window_surface_fn = cairo_xlib_surface_create;

namespace {

// A checked request on the XCB side of the connection: a bad id comes back to us as an error
// reply instead of going to any error handler.
bool window_exists(Display* display, Window window)
{
  xcb_connection_t*         conn  = XGetXCBConnection(display);
  xcb_generic_error_t*      error = nullptr;
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
    conn, xcb_get_geometry(conn, static_cast<xcb_drawable_t>(window)), &error);
  const bool ok = reply != nullptr && error == nullptr;
  std::free(reply);
  std::free(error);
  return ok;
}

// COL_BACKGROUND in the window's colormap (exact on a true-colour visual, the nearest elsewhere).
unsigned long background_pixel(Display* display, Colormap colormap)
{
  XColor colour{};
  colour.red   = static_cast<unsigned short>(COL_BACKGROUND.r * 65535.0 + 0.5);
  colour.green = static_cast<unsigned short>(COL_BACKGROUND.g * 65535.0 + 0.5);
  colour.blue  = static_cast<unsigned short>(COL_BACKGROUND.b * 65535.0 + 0.5);
  colour.flags = DoRed | DoGreen | DoBlue;
  return XAllocColor(display, colormap, &colour) != 0 ? colour.pixel : 0;
}

} // namespace

bool open_display(UiWindow& w) noexcept
{
  XInitThreads();
  w.display = XOpenDisplay(nullptr);
  if (w.display == nullptr) {
    return false;
  }
  if (!adopt_display_errors(w.display)) {
    XCloseDisplay(w.display);
    w.display = nullptr;
    return false;
  }
  w.screen = DefaultScreen(w.display);
  return w.parent == 0 || window_exists(w.display, w.parent);
}

bool create_window(UiWindow& w, FrameTarget& target, int width, int height) noexcept
{
  // The screen's default visual and depth, but a colormap of our own and a border pixel: without
  // them XCreateWindow fails with BadMatch under a parent of another visual (GTK with GLX).
  Visual* visual = DefaultVisual(w.display, w.screen);
  Window  root   = RootWindow(w.display, w.screen);
  w.colormap     = XCreateColormap(w.display, root, visual, AllocNone);
  XSetWindowAttributes attrs{};
  attrs.colormap     = w.colormap;
  attrs.border_pixel = 0;
  // A host may make the window larger than the canvas: the server fills what the canvas does not
  // cover with the background colour, and keeps the canvas where it is when the size changes.
  attrs.background_pixel = background_pixel(w.display, w.colormap);
  attrs.bit_gravity      = NorthWestGravity;
  attrs.event_mask =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask | StructureNotifyMask;
  w.window = XCreateWindow(
    w.display, w.parent != 0 ? w.parent : root, 0, 0, static_cast<unsigned>(width),
    static_cast<unsigned>(height), 0, DefaultDepth(w.display, w.screen), InputOutput, visual,
    CWColormap | CWBorderPixel | CWBackPixel | CWBitGravity | CWEventMask, &attrs);

  w.wm_delete = XInternAtom(w.display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(w.display, w.window, &w.wm_delete, 1);

  // One fixed size: the window manager may not resize it.
  XSizeHints hints{};
  hints.flags = PSize | PMinSize | PMaxSize;
  hints.width = hints.min_width = hints.max_width = width;
  hints.height = hints.min_height = hints.max_height = height;
  XSetNormalHints(w.display, w.window, &hints);

  return open_frame_target(target, window_surface_fn(w.display, w.window, visual, width, height),
                           width, height, w.scale);
}

void release_window(UiWindow& w, FrameTarget& target) noexcept
{
  release_frame_target(target); // while the connection it draws through is still open
  if (w.display != nullptr) {
    if (w.colormap != 0) {
      XFreeColormap(w.display, w.colormap);
    }
    XCloseDisplay(w.display); // takes the window with it
    release_display_errors(w.display);
  }
  w.display = nullptr;
}

} // namespace kelvorande
