// SPDX-License-Identifier: ISC
#include "x_events.hpp"

namespace kelvorande::test {

// Sends hand-made input and close events to a window through XSendEvent. Each function starts from
// a zeroed event, fills in its fields and flushes, since Xlib could otherwise hold the request in
// its output buffer. The server marks such events with send_event.
void send_close_request(Display* dpy, Window window)
{
  XEvent e{};
  e.xclient.type         = ClientMessage;
  e.xclient.window       = window;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format       = 32;
  e.xclient.data.l[0]    = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  // An empty mask sends the event to the client that created the window, whatever events it
  // selected.
  XSendEvent(dpy, window, False, NoEventMask, &e);
  XFlush(dpy);
}

void send_button(Display* dpy, Window window, bool press, int x, int y)
{
  XEvent e{};
  e.xbutton.type        = press ? ButtonPress : ButtonRelease;
  e.xbutton.window      = window;
  e.xbutton.root        = DefaultRootWindow(dpy);
  e.xbutton.x           = x;
  e.xbutton.y           = y;
  e.xbutton.button      = Button1;
  e.xbutton.same_screen = True;
  XSendEvent(dpy, window, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
  XFlush(dpy);
}

void send_motion(Display* dpy, Window window, int x, int y)
{
  XEvent e{};
  e.xmotion.type        = MotionNotify;
  e.xmotion.window      = window;
  e.xmotion.root        = DefaultRootWindow(dpy);
  e.xmotion.x           = x;
  e.xmotion.y           = y;
  // Button 1 counts as held, so the motion reads as a drag.
  e.xmotion.state       = Button1Mask;
  e.xmotion.same_screen = True;
  XSendEvent(dpy, window, False, PointerMotionMask, &e);
  XFlush(dpy);
}

} // namespace kelvorande::test
