// SPDX-License-Identifier: ISC
// On a display that cannot share memory with the UI (a remote one, or a server without MIT-SHM)
// the frame reaches the window through a plain image of the padded size: the window must still
// show the frame pixel for pixel.
#include "fake_host.hpp"
#include "host/instance.hpp"
#include "pixels.hpp"
#include "private_shm.hpp"
#include "ui_display_test.hpp"
#include "xvfb_environment.hpp"

#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <pthread.h>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

// The server as a remote display looks to the UI: no MIT-SHM.
::testing::Environment* const environment =
  ::testing::AddGlobalTestEnvironment(new XvfbEnvironment({ "-extension", "MIT-SHM" }));

} // namespace

using NoSharedMemory = UiDisplayTest;

TEST_F(NoSharedMemory, WindowShowsTheFramePixelForPixel)
{
  REQUIRE_PRIVATE_SHM(); // before anything starts a thread
  int opcode = 0, event = 0, error = 0;
  ASSERT_FALSE(XQueryExtension(dpy, "MIT-SHM", &opcode, &event, &error))
    << "the server shares memory after all: this test would test nothing";
  {
    WriteRecorder recorder;
    HostedUi      ui(module, &recorder, nullptr);
    ASSERT_NE(ui.handle(), nullptr);
    auto& inst = *static_cast<UiInstance*>(ui.handle());
    ui.port_event(10, 1.0f); // KeyPass on: a colour of its own at the panel's right
    for (int i = 0; i < 5; ++i) {
      ui.idle();
    }

    // Held while reading, so no cycle draws in between; the sync puts the last frame on screen.
    pthread_mutex_lock(&inst.lock);
    XSync(inst.display, False);
    const int w = cairo_image_surface_get_width(inst.img_surface);
    const int h = cairo_image_surface_get_height(inst.img_surface);
    EXPECT_EQ(w, 1800);
    EXPECT_EQ(h, 920);
    XImage* shot = XGetImage(dpy, ui.window(), 0, 0, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t on_glass = static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xffffffu;
        differing += on_glass != image_pixel(inst.img_surface, x, y) ? 1 : 0;
      }
    }
    XDestroyImage(shot);
    pthread_mutex_unlock(&inst.lock);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(pixel_is(window_pixel(dpy, ui.window(), 1616, 410), COL_KEYPASS_ON));
  }
}
