// SPDX-License-Identifier: ISC
// Tests instantiation, idle and cleanup through the ABI, as a host would, with real windows.
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "host/instance.hpp"
#include "host/lifecycle.hpp"
#include "render/canvas.hpp"
#include "ui_display_test.hpp"
#include "window/window.hpp"
#include "x_events.hpp"
#include "xvfb.hpp"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string>
#include <xcb/xcb.h>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

// Counts raw readdir entries, so "." and ".." are included, and for /proc/self/fd so is the
// descriptor opendir itself holds. A single result is therefore too high by a constant; only the
// difference between two calls means anything. A directory that cannot be opened gives 0.
int count_entries(const char* dir)
{
  int  n = 0;
  DIR* d = opendir(dir);
  while (d != nullptr && readdir(d) != nullptr) {
    ++n;
  }
  if (d != nullptr) {
    closedir(d);
  }
  return n;
}

struct Lifecycle : UiDisplayTest {
  Window parent_of(Window w)
  {
    Window       root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // Xlib allocates the child list even though only the parent is wanted, and leaves it null for
    // a window without children. If the query fails, parent keeps its 0.
    XQueryTree(dpy, w, &root, &parent, &children, &n);
    if (children != nullptr) {
      XFree(children);
    }
    return parent;
  }

  // Asks through XCB so that a missing window is an answer, not an error.
  bool exists(Window w)
  {
    xcb_connection_t*         c   = XGetXCBConnection(dpy);
    xcb_generic_error_t*      err = nullptr;
    xcb_get_geometry_reply_t* r   = xcb_get_geometry_reply(
      c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(w)) /* X ids fit 32 bits */, &err);
    const bool ok = r != nullptr;
    free(r);
    free(err);
    return ok;
  }

  // The close request reaches the server before the UI's next poll.
  void close_request(Window w)
  {
    send_close_request(dpy, w);
    XSync(dpy, False);
  }
};

} // namespace

TEST_F(Lifecycle, WindowSizeAndFixedHintsFollowTheScale)
{
  struct Row {
    const char* scale;
    int         w, h;
  };
  // The row without a scale has to come first, because setenv in a later row stays in force for
  // the rows after it. The logical panel is 900 by 460, so 1.5 gives 1350 by 690, and the unset
  // variable gives the size of scale 2.
  for (const Row& row : { Row{ nullptr, 1800, 920 }, Row{ "1", 900, 460 }, Row{ "1.5", 1350, 690 },
                          Row{ "0.3", 270, 138 } }) {
    if (row.scale != nullptr) {
      setenv("KELVORANDE_UI_SCALE", row.scale, 1);
    }
    HostedUi ui(module, nullptr, nullptr);
    ASSERT_NE(ui.handle(), nullptr);
    XWindowAttributes attrs;
    ASSERT_TRUE(XGetWindowAttributes(dpy, ui.window(), &attrs));
    EXPECT_EQ(attrs.width, row.w);
    EXPECT_EQ(attrs.height, row.h);
    EXPECT_EQ(attrs.map_state, IsViewable);
    XSizeHints hints{};
    long       supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(dpy, ui.window(), &hints, &supplied));
    // Minimum and maximum are both set to the window's own size, which tells a window manager not
    // to resize it. Other hint flags are masked out and may be anything.
    EXPECT_EQ(hints.flags & (PSize | PMinSize | PMaxSize), PSize | PMinSize | PMaxSize);
    EXPECT_EQ(hints.min_width, row.w);
    EXPECT_EQ(hints.max_width, row.w);
    EXPECT_EQ(hints.min_height, row.h);
    EXPECT_EQ(hints.max_height, row.h);
    EXPECT_EQ(ui.idle(), 0);
  }
}

TEST_F(Lifecycle, ChildOfTheGivenParentOrOfTheRoot)
{
  HostedUi top(module, nullptr, nullptr);
  EXPECT_EQ(parent_of(top.window()), DefaultRootWindow(dpy));

  Window host_window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1900, 1000, 0, 0, 0);
  // The UI talks to the server on a connection of its own, so the parent must exist there before
  // its id is handed over.
  XSync(dpy, False);
  Features features;
  // The unrelated feature with null data stands first, so the search for the parent has to pass
  // over it.
  features.add("urn:unrelated", nullptr).parent(host_window);
  HostedUi embedded(module, nullptr, features.get());
  ASSERT_NE(embedded.handle(), nullptr);
  EXPECT_EQ(parent_of(embedded.window()), host_window);
}

// GTK on a server with GLX hands out parents whose visual is not the screen's default.
TEST_F(Lifecycle, FitsUnderAParentOfAnotherVisual)
{
  XVisualInfo tmpl{};
  tmpl.screen          = DefaultScreen(dpy);
  int          n       = 0;
  XVisualInfo* visuals = XGetVisualInfo(dpy, VisualScreenMask, &tmpl, &n);
  Visual*      def     = DefaultVisual(dpy, DefaultScreen(dpy));
  XVisualInfo* other   = nullptr;
  for (int i = 0; i < n && other == nullptr; ++i) {
    if (visuals[i].visual != def && (visuals[i].c_class == TrueColor)) {
      other = &visuals[i];
    }
  }
  if (other == nullptr) {
    XFree(visuals);
    GTEST_SKIP() << "this X server offers only its default visual";
  }
  XSetWindowAttributes attrs{};
  // A window whose visual differs from its parent's cannot inherit the colormap, and one of
  // another depth cannot inherit the border. Without both attributes the server would answer
  // BadMatch and create no window.
  attrs.colormap     = XCreateColormap(dpy, DefaultRootWindow(dpy), other->visual, AllocNone);
  attrs.border_pixel = 0;
  Window parent      = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1900, 1000, 0, other->depth,
                                     InputOutput, other->visual, CWColormap | CWBorderPixel, &attrs);
  XMapWindow(dpy, parent);
  XSync(dpy, False);
  // The list can go only now, since other points into it and was last read for the window's
  // creation.
  XFree(visuals);

  Features features;
  features.parent(parent);
  HostedUi ui(module, nullptr, features.get());
  ASSERT_NE(ui.handle(), nullptr);
  // Window ids are chosen on the client side, so a handle and an id do not prove that the server
  // accepted the window. Only asking the server does.
  ASSERT_TRUE(exists(ui.window()));
  EXPECT_EQ(parent_of(ui.window()), parent);
  EXPECT_EQ(ui.idle(), 0);
}

TEST_F(Lifecycle, InvalidParentGivesNullAndLeavesNothingOpen)
{
  // Creating and destroying a window yields a well-formed id that names nothing.
  Window bogus = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(dpy, bogus);
  XSync(dpy, False);
  const int fds_before = count_entries("/proc/self/fd");
  Features  features;
  features.parent(bogus);
  // A marker value: a failed instantiation must leave the host's widget variable untouched, so the
  // same value is expected back.
  LV2UI_Widget widget = reinterpret_cast<LV2UI_Widget>(0x1234);
  HostedUi     ui(module, nullptr, features.get(), &widget);
  EXPECT_EQ(ui.handle(), nullptr);
  EXPECT_EQ(widget, reinterpret_cast<LV2UI_Widget>(0x1234));
  EXPECT_EQ(count_entries("/proc/self/fd"), fds_before);
}

TEST_F(Lifecycle, NoDisplayGivesNullAndLeavesTheWidgetAlone)
{
  // Copied into a string, because the pointer from getenv may become invalid once setenv replaces
  // the variable.
  const std::string display = getenv("DISPLAY");
  setenv("DISPLAY", ":59999", 1);
  LV2UI_Widget widget = reinterpret_cast<LV2UI_Widget>(0x1234);
  HostedUi     ui(module, nullptr, nullptr, &widget);
  // Restored before the checks, so that a failure here does not leave later tests without a
  // display.
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(ui.handle(), nullptr);
  EXPECT_EQ(widget, reinterpret_cast<LV2UI_Widget>(0x1234));
}

TEST_F(Lifecycle, NullHandleServesTheNewestInstance)
{
  // With no instance alive, the null handle answers 1, as for a closed UI.
  EXPECT_EQ(module.idle->idle(nullptr), 1);
  auto older = std::make_unique<HostedUi>(module, nullptr, nullptr);
  auto newer = std::make_unique<HostedUi>(module, nullptr, nullptr);
  EXPECT_EQ(module.idle->idle(nullptr), 0);

  // Closing the newer one shows through the null handle; the older one still runs.
  close_request(newer->window());
  EXPECT_TRUE(idle_until(*newer, [&] { return module.idle->idle(nullptr) == 1; }));
  EXPECT_EQ(older->idle(), 0);

  newer.reset();
  EXPECT_EQ(module.idle->idle(nullptr), 1); // the older one lives, but is not the newest
  older.reset();
  EXPECT_EQ(module.idle->idle(nullptr), 1);

  auto a = std::make_unique<HostedUi>(module, nullptr, nullptr);
  auto b = std::make_unique<HostedUi>(module, nullptr, nullptr);
  a.reset(); // releasing an older one leaves the pointer on the newest
  EXPECT_EQ(module.idle->idle(nullptr), 0);
}

// Threads that the runtime starts on first use (a sanitizer's, the X library's) do not count.
int settled_thread_count(const UiModule& module)
{
  {
    HostedUi warm_up(module, nullptr, nullptr);
  }
  // The warm-up UI has been cleaned up by the end of its block, so its own thread is no longer
  // counted, while threads that outlive it are.
  return count_entries("/proc/self/task");
}

TEST_F(Lifecycle, CloseRequestEndsTheUiAndCleanupStillCompletes)
{
  const int threads_before = settled_thread_count(module);
  {
    HostedUi ui(module, nullptr, nullptr);
    EXPECT_EQ(count_entries("/proc/self/task"), threads_before + 1);
    close_request(ui.window());
    int result = 0;
    // The UI's own thread may be the one that takes the close request, so the first idle call need
    // not answer 1 yet. The limit of 300 calls keeps a lost request from hanging the test.
    for (int i = 0; i < 300 && result == 0; ++i) {
      result = ui.idle();
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ui.idle(), 1);
  }
  EXPECT_EQ(count_entries("/proc/self/task"), threads_before); // the UI thread was joined
}

TEST_F(Lifecycle, PortEventsNeverWrite)
{
  WriteRecorder recorder;
  HostedUi      ui(module, &recorder, nullptr);
  // The range covers ports that drags and clicks do write, such as the threshold's. A value coming
  // from the host must not be sent back to it.
  for (uint32_t port = 0; port < 20; ++port) {
    ui.port_event(port, 0.75f);
  }
  for (int i = 0; i < 5; ++i) {
    ui.idle();
  }
  EXPECT_TRUE(recorder.writes().empty());
}

TEST_F(Lifecycle, HostWithoutWriteFunctionRunsNormally)
{
  // A knob drag and a KeyPass click each make writes, which such a host never hears of; the UI
  // still takes the changes itself.
  HostedUi ui(module, nullptr, nullptr);
  ASSERT_NE(ui.handle(), nullptr);
  const auto& inst = *static_cast<const UiInstance*>(ui.handle());
  // Starting at -10 leaves room to rise. The drag of 40 window pixels is 20 logical ones at scale
  // 2, and at 0.48 dB each that ends near -0.4, still short of the 0 dB limit.
  ui.port_event(PORT_THRESHOLD, -10.0f);
  ASSERT_EQ(ui.idle(), 0);
  auto      px     = [&](double v) { return static_cast<int>(v * inst.scale); };
  const int knob_x = px(KNOB_CX[0]), knob_y = px(KNOB_CY[0]);
  send_button(dpy, ui.window(), true, knob_x, knob_y);
  for (int dy = 4; dy <= 40; dy += 4) {
    send_motion(dpy, ui.window(), knob_x, knob_y - dy);
  }
  send_button(dpy, ui.window(), false, knob_x, knob_y - 40);
  const int button_x = px(BUTTON_X + BUTTON_W / 2), button_y = px(BUTTON_Y + BUTTON_H / 2);
  send_button(dpy, ui.window(), true, button_x, button_y);
  send_button(dpy, ui.window(), false, button_x, button_y);
  XSync(dpy, False);
  // The click was queued after the drag, so once KeyPass is on, the drag has been handled too and
  // the threshold can be checked without another wait.
  EXPECT_TRUE(idle_until(ui, [&] { return relaxed_load(inst.keypass) > 0.5f; }));
  EXPECT_GT(relaxed_load(inst.threshold_db), -10.0f);
  EXPECT_EQ(ui.idle(), 0);
}

TEST_F(Lifecycle, ParentDestroyedBeforeCleanupDoesNotEndTheHost)
{
  Window parent = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1900, 1000, 0, 0, 0);
  XSync(dpy, False);
  Features features;
  features.parent(parent);
  HostedUi ui(module, nullptr, features.get());
  ASSERT_NE(ui.handle(), nullptr);
  // The server destroys the embedded UI window along with its parent, so the UI's id goes stale
  // without the UI having asked for it.
  XDestroyWindow(dpy, parent);
  XSync(dpy, False);
  for (int i = 0; i < 10; ++i) {
    ui.idle(); // draws into a window that no longer exists
  }
  ui.release();
  // Getting this far is the result: Xlib's default error handler would have ended the process on
  // the first bad window.
  SUCCEED();
}

namespace {
int host_errors = 0;
int host_handler(Display*, XErrorEvent*)
{
  ++host_errors;
  return 0;
}
} // namespace

TEST_F(Lifecycle, ForeignErrorsReachTheHostsHandlerWhichIsRestoredAfterwards)
{
  XSetErrorHandler(host_handler);
  {
    HostedUi ui(module, nullptr, nullptr);
    ASSERT_NE(ui.handle(), nullptr);
    // Reset after instantiation, so that only the bad request below is counted.
    host_errors = 0;
    XMapWindow(dpy, 0x7fffff0); // the host's own bad request
    // Errors arrive asynchronously; the round trip makes sure the handler has run before the count
    // is read.
    XSync(dpy, False);
    EXPECT_EQ(host_errors, 1);
  }
  // XSetErrorHandler returns the handler it replaces, so this one call checks that the host's
  // handler is back and also puts Xlib's default in place for later tests.
  EXPECT_EQ(XSetErrorHandler(nullptr), host_handler);
}

namespace {
// Has the signature of pthread_create and fails as that does when the system has no resources for
// another thread.
int refuse_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
  return EAGAIN;
}
} // namespace

// Drives the library's own code directly (linked in), to make the thread start fail.
TEST_F(Lifecycle, WithoutItsThreadTheUiStillWorksThroughIdle)
{
  const int threads_before = settled_thread_count(module);
  thread_create_fn         = refuse_thread;
  LV2UI_Widget widget      = nullptr;
  auto*        handle =
    static_cast<UiInstance*>(ui_instantiate(nullptr, "", "", nullptr, nullptr, &widget, nullptr));
  // Put back before the first assertion, which could leave the test early and make later thread
  // starts fail.
  thread_create_fn = pthread_create;
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->thread_started, 0);
  EXPECT_EQ(count_entries("/proc/self/task"), threads_before);
  EXPECT_EQ(ui_idle(handle), 0);
  // With no thread of its own, the host's call that drains the close request already answers 1.
  close_request(static_cast<Window>(reinterpret_cast<uintptr_t>(widget)));
  EXPECT_EQ(ui_idle(handle), 1);
  EXPECT_EQ(ui_idle(handle), 1);
  ui_cleanup(handle);
}

namespace {
// A window surface in error, as cairo hands one back when it cannot make it.
cairo_surface_t* surface_in_error(Display*, Drawable, Visual*, int, int)
{
  return cairo_image_surface_create(CAIRO_FORMAT_RGB24, -1, -1);
}
// A window surface that is fine itself, but from which no context or image can be made.
cairo_surface_t* finished_surface(Display*, Drawable, Visual*, int width, int height)
{
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_finish(s);
  return s;
}
} // namespace

// Drives the library's own code directly (linked in), to make the window's cairo objects fail:
// the instantiation gives null and leaves nothing behind, as a display that cannot open does.
TEST_F(Lifecycle, FailedCairoObjectsGiveNullAndLeaveNothingOpen)
{
  auto root_children = [&] {
    Window       root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    XSync(dpy, False);
    XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n);
    if (children != nullptr) {
      XFree(children);
    }
    return n;
  };
  for (const WindowSurfaceFn make : { surface_in_error, finished_surface }) {
    const int          fds_before     = count_entries("/proc/self/fd");
    const unsigned int windows_before = root_children();
    window_surface_fn                 = make;
    LV2UI_Widget widget               = reinterpret_cast<LV2UI_Widget>(0x1234);
    LV2UI_Handle handle = ui_instantiate(nullptr, "", "", nullptr, nullptr, &widget, nullptr);
    window_surface_fn   = cairo_xlib_surface_create;
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(widget, reinterpret_cast<LV2UI_Widget>(0x1234));
    EXPECT_EQ(g_ui.load(), nullptr);
    EXPECT_EQ(count_entries("/proc/self/fd"), fds_before) << "the connection is closed";
    EXPECT_EQ(root_children(), windows_before) << "the window is gone";
    ui_cleanup(handle);
  }
}
