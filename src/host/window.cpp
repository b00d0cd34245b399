// SPDX-License-Identifier: ISC
#include "host/window.hpp"

#include "host/x_errors.hpp"
#include "render/canvas.hpp"
#include "render/draw.hpp"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace kelvorande {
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

// The off-screen image shares its memory with the X server where it can (MIT-SHM on a local
// display): presenting it then copies nothing on our side. Elsewhere (a remote display, no
// extension, the segment refused) cairo hands back a plain image. Drawing into it waits,
// through cairo_surface_flush, until the server has read the last frame.
//
// The shared image is made a little wider than the window, to a whole number of cache lines per
// row, and img_surface is a view of its pixels at the window's size: the frame is then written
// line by line, no line shared by two rows (the window's own width, 7200 bytes at scale 2, is
// half a line off). The columns beyond the window are never shown.
void create_images(UiInstance& ui, int width, int height)
{
  constexpr int    LINE_PIXELS = 16;
  const int        padded      = (width + LINE_PIXELS - 1) / LINE_PIXELS * LINE_PIXELS;
  cairo_surface_t* shown =
    cairo_surface_create_similar_image(ui.win_surface, CAIRO_FORMAT_RGB24, padded, height);
  if (shown != nullptr && cairo_surface_status(shown) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_get_type(shown) == CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_surface_t* view =
      cairo_image_surface_create_for_data(cairo_image_surface_get_data(shown), CAIRO_FORMAT_RGB24,
                                          width, height, cairo_image_surface_get_stride(shown));
    if (cairo_surface_status(view) == CAIRO_STATUS_SUCCESS) {
      ui.shown_surface = shown;
      ui.img_surface   = view;
      return;
    }
    cairo_surface_destroy(view);
  }
  if (shown != nullptr) {
    cairo_surface_destroy(shown);
  }
  ui.img_surface =
    cairo_surface_create_similar_image(ui.win_surface, CAIRO_FORMAT_RGB24, width, height);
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

bool open_display(UiInstance& ui) noexcept
{
  XInitThreads();
  ui.display = XOpenDisplay(nullptr);
  if (ui.display == nullptr) {
    return false;
  }
  if (!adopt_display_errors(ui.display)) {
    XCloseDisplay(ui.display);
    ui.display = nullptr;
    return false;
  }
  ui.screen = DefaultScreen(ui.display);
  return ui.parent == 0 || window_exists(ui.display, ui.parent);
}

void create_window(UiInstance& ui, int width, int height) noexcept
{
  // The screen's default visual and depth, but a colormap of our own and a border pixel: without
  // them XCreateWindow fails with BadMatch under a parent of another visual (GTK with GLX).
  Visual* visual = DefaultVisual(ui.display, ui.screen);
  Window  root   = RootWindow(ui.display, ui.screen);
  ui.colormap    = XCreateColormap(ui.display, root, visual, AllocNone);
  XSetWindowAttributes attrs{};
  attrs.colormap     = ui.colormap;
  attrs.border_pixel = 0;
  // A host may make the window larger than the canvas: the server fills what the canvas does not
  // cover with the background colour, and keeps the canvas where it is when the size changes.
  attrs.background_pixel = background_pixel(ui.display, ui.colormap);
  attrs.bit_gravity      = NorthWestGravity;
  attrs.event_mask =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask | StructureNotifyMask;
  ui.window = XCreateWindow(
    ui.display, ui.parent != 0 ? ui.parent : root, 0, 0, static_cast<unsigned>(width),
    static_cast<unsigned>(height), 0, DefaultDepth(ui.display, ui.screen), InputOutput, visual,
    CWColormap | CWBorderPixel | CWBackPixel | CWBitGravity | CWEventMask, &attrs);

  ui.wm_delete = XInternAtom(ui.display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(ui.display, ui.window, &ui.wm_delete, 1);

  // One fixed size: the window manager may not resize it.
  XSizeHints hints{};
  hints.flags = PSize | PMinSize | PMaxSize;
  hints.width = hints.min_width = hints.max_width = width;
  hints.height = hints.min_height = hints.max_height = height;
  XSetNormalHints(ui.display, ui.window, &hints);

  ui.win_surface = cairo_xlib_surface_create(ui.display, ui.window, visual, width, height);
  ui.win_cr      = cairo_create(ui.win_surface);
  create_images(ui, width, height);
  ui.img_cr = cairo_create(ui.img_surface);
  cairo_scale(ui.img_cr, ui.scale, ui.scale);
}

void release_window(UiInstance& ui) noexcept
{
  // The image may be memory shared with the X server: wait until the server has read the last
  // frame, or cairo keeps a record of the pending read that it never frees.
  cairo_surface_t* shared = ui.shown_surface != nullptr ? ui.shown_surface : ui.img_surface;
  if (shared != nullptr) {
    cairo_surface_flush(shared);
  }
  release_frame_scratch(ui);
  if (ui.img_cr != nullptr) {
    cairo_destroy(ui.img_cr);
  }
  if (ui.img_surface != nullptr) {
    cairo_surface_destroy(ui.img_surface); // the view first, then the image it shows
  }
  if (ui.shown_surface != nullptr) {
    cairo_surface_destroy(ui.shown_surface);
  }
  if (ui.win_cr != nullptr) {
    cairo_destroy(ui.win_cr);
  }
  if (ui.win_surface != nullptr) {
    cairo_surface_destroy(ui.win_surface);
  }
  if (ui.display != nullptr) {
    if (ui.colormap != 0) {
      XFreeColormap(ui.display, ui.colormap);
    }
    XCloseDisplay(ui.display); // takes the window with it
    release_display_errors(ui.display);
  }
  ui.img_cr        = nullptr;
  ui.img_surface   = nullptr;
  ui.shown_surface = nullptr;
  ui.win_cr        = nullptr;
  ui.win_surface   = nullptr;
  ui.display       = nullptr;
}

} // namespace kelvorande
