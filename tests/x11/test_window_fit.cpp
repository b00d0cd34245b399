// SPDX-License-Identifier: ISC
// Tests that a window a host makes larger than the canvas shows the canvas unchanged at its place
// and the background colour everywhere else.
#include "fake_host.hpp"
#include "host/instance.hpp"
#include "pixels.hpp"
#include "render/canvas.hpp"
#include "ui_display_test.hpp"
#include "xvfb.hpp"

#include <X11/Xutil.h>
#include <cairo.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <pthread.h>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

struct Census {
  long outside_wrong = 0; // pixels outside the canvas that are not the background colour
  long canvas_wrong  = 0; // canvas pixels that differ from the frame the UI drew
  bool read          = false;
};

// Reads the whole window with no cycle drawing in between, after the last frame reached it.
Census look_at(Display* dpy, UiInstance& inst, int width, int height)
{
  Census c;
  pthread_mutex_lock(&inst.lock);
  XSync(inst.display, False);
  XImage* image = XGetImage(dpy, inst.window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  cairo_surface_flush(inst.img_surface);
  const unsigned char* data   = cairo_image_surface_get_data(inst.img_surface);
  const int            stride = cairo_image_surface_get_stride(inst.img_surface);
  const int            cw     = cairo_image_surface_get_width(inst.img_surface);
  const int            ch     = cairo_image_surface_get_height(inst.img_surface);
  if (image != nullptr) {
    c.read = true;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffffu;
        if (x < cw && y < ch) {
          const uint32_t drawn =
            *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xffffffu;
          c.canvas_wrong += pixel != drawn;
        } else {
          c.outside_wrong += !pixel_is(pixel, COL_BACKGROUND, 0);
        }
      }
    }
    XDestroyImage(image);
  }
  pthread_mutex_unlock(&inst.lock);
  return c;
}

struct WindowFit : UiDisplayTest {};

struct Case {
  const char* scale;
  int         canvas_w, canvas_h; // the window's own size at that scale
  int         w, h;               // the size the host gives it
};
const Case cases[] = {
  { "1", 900, 460, 900, 480 },    // as the stretching host made it
  { "1", 900, 460, 1000, 600 },   // wider and taller
  { "2", 1800, 920, 1900, 1000 }, // at the default scale
};

// The UI window given the case's size; after the next cycle, only the background around the
// canvas and the canvas as the UI drew it.
void grow_and_look(Display* dpy, HostedUi& ui, const Case& c)
{
  XResizeWindow(dpy, ui.window(), static_cast<unsigned>(c.w), static_cast<unsigned>(c.h));
  XSync(dpy, False);
  ui.idle();
  const Census seen = look_at(dpy, *static_cast<UiInstance*>(ui.handle()), c.w, c.h);
  ASSERT_TRUE(seen.read);
  EXPECT_EQ(seen.outside_wrong, 0) << c.w << " x " << c.h << " at scale " << c.scale;
  EXPECT_EQ(seen.canvas_wrong, 0) << c.w << " x " << c.h << " at scale " << c.scale;
}

} // namespace

TEST_F(WindowFit, TopLevelResizedFromOutsideShowsBackgroundAroundTheCanvas)
{
  for (const Case& c : cases) {
    setenv("KELVORANDE_UI_SCALE", c.scale, 1);
    HostedUi ui(module, nullptr, nullptr);
    ASSERT_NE(ui.handle(), nullptr);
    auto& inst = *static_cast<UiInstance*>(ui.handle());
    ASSERT_EQ(cairo_image_surface_get_width(inst.img_surface), c.canvas_w);
    ASSERT_EQ(cairo_image_surface_get_height(inst.img_surface), c.canvas_h);

    grow_and_look(dpy, ui, c);
  }
}

// An embedding host grows its container and the UI window with it.
TEST_F(WindowFit, EmbeddedWindowGrownWithItsParentShowsBackgroundAroundTheCanvas)
{
  for (const Case& c : cases) {
    setenv("KELVORANDE_UI_SCALE", c.scale, 1);
    Window host_window =
      XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, static_cast<unsigned>(c.canvas_w),
                          static_cast<unsigned>(c.canvas_h), 0, 0, 0);
    XMapWindow(dpy, host_window);
    XSync(dpy, False);
    Features features;
    features.parent(host_window);
    HostedUi ui(module, nullptr, features.get());
    ASSERT_NE(ui.handle(), nullptr);
    ui.idle();

    XResizeWindow(dpy, host_window, static_cast<unsigned>(c.w), static_cast<unsigned>(c.h));
    grow_and_look(dpy, ui, c);
    ui.release();
    XDestroyWindow(dpy, host_window);
  }
}
