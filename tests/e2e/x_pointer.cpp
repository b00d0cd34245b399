// SPDX-License-Identifier: ISC
#include "x_pointer.hpp"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace kelvorande::e2e {
namespace {

// A short pause after each event, so that the UI's pump cycles see the press, the motions and
// the release as a person's hand would deliver them rather than all in one batch.
void settle(Display* dpy)
{
  // XTest requests sit in Xlib's output buffer until flushed. XSync sends them and waits until the
  // server has processed them, so the pause starts after the event rather than before it.
  XSync(dpy, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

// XTest takes root coordinates, so p is translated on each call, which also follows a window that
// has moved since the last one.
bool move_to(Display* dpy, Window win, PixelPoint p)
{
  int    root_x = 0, root_y = 0;
  Window child = 0;
  if (XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), p.x, p.y, &root_x, &root_y, &child) ==
      0) {
    return false;
  }
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), root_x, root_y, CurrentTime);
  settle(dpy);
  return true;
}

void button(Display* dpy, bool down)
{
  XTestFakeButtonEvent(dpy, 1, down ? True : False, CurrentTime);
  settle(dpy);
}

} // namespace

bool have_xtest(Display* dpy)
{
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  return XTestQueryExtension(dpy, &event_base, &error_base, &major, &minor) != 0;
}

bool click(Display* dpy, Window win, PixelPoint p, int times)
{
  // The button events carry no position and land wherever the pointer is, so the move must come
  // first.
  if (!move_to(dpy, win, p)) {
    return false;
  }
  for (int i = 0; i < times; ++i) {
    button(dpy, true);
    button(dpy, false);
  }
  return true;
}

bool drag(Display* dpy, Window win, PixelPoint from, PixelPoint to, int steps)
{
  if (steps < 1 || !move_to(dpy, win, from)) {
    return false;
  }
  button(dpy, true);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last step land exactly on to: x from 10 to 20 in 4
    // steps gives 12, 15, 17, 20.
    const PixelPoint p{ from.x + (to.x - from.x) * i / steps,
                        from.y + (to.y - from.y) * i / steps };
    if (!move_to(dpy, win, p)) {
      // The server would otherwise keep button 1 held down after this failure.
      button(dpy, false);
      return false;
    }
  }
  button(dpy, false);
  return true;
}

bool press_keys(Display* dpy, Window win, PixelPoint p, const std::vector<KeySym>& keys)
{
  // All keysyms are resolved before anything is sent, so a key missing from the keyboard map fails
  // with no key left pressed.
  std::vector<KeyCode> codes;
  for (const KeySym sym : keys) {
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    if (code == 0) {
      return false;
    }
    codes.push_back(code);
  }
  if (!move_to(dpy, win, p)) {
    return false;
  }
  for (const KeyCode code : codes) {
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    settle(dpy);
  }
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
    XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
    settle(dpy);
  }
  return true;
}

} // namespace kelvorande::e2e
