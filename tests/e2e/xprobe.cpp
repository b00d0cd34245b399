// SPDX-License-Identifier: ISC
// A small X client for the end-to-end tests: finds the UI inside a host's windows, gives it real
// pointer and key input, reads its pixels and closes the host's window the way a window manager
// does. Positions are in the UI's logical units; SCALE is its device pixels per logical unit (1
// addresses a host's own window in its pixels), except for key's PX PY, always in pixels.

#include "x_pictures.hpp"
#include "x_pixels.hpp"
#include "x_pointer.hpp"
#include "x_windows.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kelvorande::e2e;
using Clock = std::chrono::steady_clock;

constexpr int EXIT_CHECK = 1; // the thing looked for did not show up in time
constexpr int EXIT_USAGE = 2; // bad arguments or no X server

// Rounding of the palette into 8 bits, nothing more: the test reads pixels away from edges.
constexpr int COLOUR_TOLERANCE = 6;

const char* const USAGE = "usage: xprobe find PID WIDTH HEIGHT SECONDS\n"
                          "       xprobe find-all PID WIDTH HEIGHT COUNT SECONDS\n"
                          "       xprobe embedded WIN\n"
                          "       xprobe gone WIN SECONDS\n"
                          "       xprobe hold WIN SCALE X Y R G B SECONDS\n"
                          "       xprobe top PID TITLE-PART SECONDS\n"
                          "       xprobe key WIN PX PY KEYSYM...\n"
                          "       xprobe row WIN SCALE X0 X1 Y R G B\n"
                          "       xprobe count WIN SCALE X0 Y0 X1 Y1 R G B\n"
                          "       xprobe pictures WIN MIN-WIDTH R G B [R G B]...\n"
                          "       xprobe click WIN SCALE X Y [TIMES]\n"
                          "       xprobe drag WIN SCALE X0 Y0 X1 Y1 STEPS\n"
                          "       xprobe expect WIN SCALE X Y R G B SECONDS\n"
                          "       xprobe shot WIN FILE.ppm\n"
                          "       xprobe close WIN\n"
                          "       xprobe visuals WIN\n"
                          "       xprobe redraws WIN SECONDS\n";

int g_x_errors = 0;

// A window that goes away between two requests is an answer ("not there yet"), not a crash.
int count_error(Display*, XErrorEvent*)
{
  ++g_x_errors;
  return 0;
}

double number(const char* text)
{
  char*        end = nullptr;
  const double v   = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) {
    std::fprintf(stderr, "xprobe: not a number: %s\n", text);
    std::exit(EXIT_USAGE);
  }
  return v;
}

Window window_id(const char* text)
{
  char*               end = nullptr;
  const unsigned long id  = std::strtoul(text, &end, 0);
  if (end == text || *end != '\0' || id == 0) {
    std::fprintf(stderr, "xprobe: not a window id: %s\n", text);
    std::exit(EXIT_USAGE);
  }
  return static_cast<Window>(id);
}

PixelPoint device(double scale, const char* x, const char* y)
{
  return { static_cast<int>(std::floor(number(x) * scale)),
           static_cast<int>(std::floor(number(y) * scale)) };
}

Clock::time_point deadline(const char* seconds)
{
  return Clock::now() + std::chrono::milliseconds(std::lround(number(seconds) * 1000));
}

void pause_a_little()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

struct Embedded {
  Window ui, top;
};

// The viewable windows of the size embedded in top-level windows of pid, polled until there are
// count of them or the deadline has passed; then what there is.
std::vector<Embedded> wait_for_embedded(Display* dpy, long pid, int width, int height, size_t count,
                                        Clock::time_point until)
{
  std::vector<Embedded> found;
  do {
    found.clear();
    for (const Window top : top_levels_of_pid(dpy, pid)) {
      if (auto ui = embedded_window_of_size(dpy, top, width, height)) {
        found.push_back({ *ui, top });
      }
    }
    if (found.size() >= count) {
      break;
    }
    pause_a_little();
  } while (Clock::now() < until);
  return found;
}

int find(Display* dpy, char** args)
{
  const long pid    = std::lround(number(args[0]));
  const int  width  = static_cast<int>(number(args[1]));
  const int  height = static_cast<int>(number(args[2]));
  const auto found  = wait_for_embedded(dpy, pid, width, height, 1, deadline(args[3]));
  if (!found.empty()) {
    std::printf("0x%lx\n", found.front().ui);
    return EXIT_SUCCESS;
  }
  std::fprintf(stderr, "xprobe: no viewable %dx%d window inside a window of pid %ld\n", width,
               height, pid);
  return EXIT_CHECK;
}

// Every top-level window of pid that holds an embedded window of the size, one line each: the
// embedded window and the top-level's title. Waits until count of them are there.
int find_all(Display* dpy, char** args)
{
  const long   pid    = std::lround(number(args[0]));
  const int    width  = static_cast<int>(number(args[1]));
  const int    height = static_cast<int>(number(args[2]));
  const size_t count  = static_cast<size_t>(number(args[3]));
  const auto   found  = wait_for_embedded(dpy, pid, width, height, count, deadline(args[4]));
  if (found.size() >= count) {
    for (const Embedded& e : found) {
      std::printf("0x%lx\t%s\n", e.ui, window_title(dpy, e.top).c_str());
    }
    return EXIT_SUCCESS;
  }
  std::fprintf(stderr, "xprobe: %zu of %zu viewable %dx%d windows inside windows of pid %ld\n",
               found.size(), count, width, height, pid);
  return EXIT_CHECK;
}

// Whether win is a child window inside some top-level, not a top-level of its own.
int embedded(Display* dpy, Window win)
{
  Window       root = 0, parent = 0;
  Window*      kids = nullptr;
  unsigned int n    = 0;
  if (XQueryTree(dpy, win, &root, &parent, &kids, &n) == 0) {
    std::fprintf(stderr, "xprobe: window 0x%lx is not there\n", win);
    return EXIT_CHECK;
  }
  if (kids != nullptr) {
    XFree(kids);
  }
  const auto top = top_level_ancestor(dpy, win);
  if (parent == root || !top || *top == win) {
    std::fprintf(stderr, "xprobe: window 0x%lx is a top-level window\n", win);
    return EXIT_CHECK;
  }
  // Where the window lies in its top-level, and whether the top-level shows all of it.
  XWindowAttributes ui{}, host{};
  int               x = 0, y = 0;
  Window            child = 0;
  if (XGetWindowAttributes(dpy, win, &ui) == 0 || XGetWindowAttributes(dpy, *top, &host) == 0 ||
      XTranslateCoordinates(dpy, win, *top, 0, 0, &x, &y, &child) == 0) {
    return EXIT_CHECK;
  }
  std::printf("parent 0x%lx, top-level 0x%lx \"%s\" %dx%d+%d+%d, window %dx%d at %d,%d in it\n",
              parent, *top, window_title(dpy, *top).c_str(), host.width, host.height, host.x,
              host.y, ui.width, ui.height, x, y);
  const bool inside =
    x >= 0 && y >= 0 && x + ui.width <= host.width && y + ui.height <= host.height;
  if (!inside) {
    std::fprintf(stderr, "xprobe: the top-level shows only part of window 0x%lx\n", win);
  }
  return inside ? EXIT_SUCCESS : EXIT_CHECK;
}

// The colour stays at the pixel for the whole time, looked at every 50 ms: a meter that another
// source keeps overwriting shows up as a flicker here.
int hold(Display* dpy, char** args)
{
  const Window     win    = window_id(args[0]);
  const PixelPoint p      = device(number(args[1]), args[2], args[3]);
  const Rgb8       wanted = to_rgb8(number(args[4]), number(args[5]), number(args[6]));
  const auto       until  = deadline(args[7]);
  int              looks  = 0;
  do {
    const auto seen = read_pixel(dpy, win, p);
    ++looks;
    if (!seen || !near(*seen, wanted, COLOUR_TOLERANCE)) {
      const std::string got = seen ? std::to_string(seen->r) + "," + std::to_string(seen->g) + "," +
                                       std::to_string(seen->b)
                                   : "unreadable";
      std::fprintf(stderr, "xprobe: at look %d pixel (%d, %d) is %s, wanted %d,%d,%d\n", looks, p.x,
                   p.y, got.c_str(), wanted.r, wanted.g, wanted.b);
      return EXIT_CHECK;
    }
    pause_a_little();
  } while (Clock::now() < until);
  return EXIT_SUCCESS;
}

// The first viewable top-level window of pid whose title contains the text.
int top(Display* dpy, char** args)
{
  const long        pid   = std::lround(number(args[0]));
  const std::string part  = args[1];
  const auto        until = deadline(args[2]);
  do {
    for (const Window w : top_levels_of_pid(dpy, pid)) {
      if (window_title(dpy, w).find(part) != std::string::npos) {
        std::printf("0x%lx\n", w);
        return EXIT_SUCCESS;
      }
    }
    pause_a_little();
  } while (Clock::now() < until);
  std::fprintf(stderr, "xprobe: no top-level of pid %ld has \"%s\" in its title\n", pid,
               part.c_str());
  return EXIT_CHECK;
}

int gone(Display* dpy, char** args)
{
  const Window win   = window_id(args[0]);
  const auto   until = deadline(args[1]);
  do {
    if (!window_exists(dpy, win)) {
      return EXIT_SUCCESS;
    }
    pause_a_little();
  } while (Clock::now() < until);
  std::fprintf(stderr, "xprobe: window 0x%lx still exists\n", win);
  return EXIT_CHECK;
}

int keys(Display* dpy, int argc, char** args)
{
  std::vector<KeySym> syms;
  for (int i = 3; i < argc; ++i) {
    const KeySym sym = XStringToKeysym(args[i]);
    if (sym == NoSymbol) {
      std::fprintf(stderr, "xprobe: no such key: %s\n", args[i]);
      return EXIT_USAGE;
    }
    syms.push_back(sym);
  }
  const PixelPoint p{ static_cast<int>(number(args[1])), static_cast<int>(number(args[2])) };
  return press_keys(dpy, window_id(args[0]), p, syms) ? EXIT_SUCCESS : EXIT_CHECK;
}

// The first and last logical x between X0 and X1 on row Y where the window shows the colour.
int row(Display* dpy, char** args)
{
  const Window     win    = window_id(args[0]);
  const double     scale  = number(args[1]);
  const PixelPoint left   = device(scale, args[2], args[4]);
  const PixelPoint right  = device(scale, args[3], args[4]);
  const Rgb8       wanted = to_rgb8(number(args[5]), number(args[6]), number(args[7]));
  const auto       span = find_in_row(dpy, win, left.y, left.x, right.x, wanted, COLOUR_TOLERANCE);
  if (!span) {
    std::fprintf(stderr, "xprobe: no pixel of %d,%d,%d on row %d\n", wanted.r, wanted.g, wanted.b,
                 left.y);
    return EXIT_CHECK;
  }
  std::printf("%.1f %.1f\n", span->first / scale, span->last / scale);
  return EXIT_SUCCESS;
}

// How many pixels of the rectangle from (X0, Y0) to (X1, Y1), both inclusive, show the colour.
int count(Display* dpy, char** args)
{
  const Window     win    = window_id(args[0]);
  const double     scale  = number(args[1]);
  const PixelPoint from   = device(scale, args[2], args[3]);
  const PixelPoint to     = device(scale, args[4], args[5]);
  const Rgb8       wanted = to_rgb8(number(args[6]), number(args[7]), number(args[8]));
  const auto       n      = count_in_rect(dpy, win, from, to, wanted, COLOUR_TOLERANCE);
  if (!n) {
    std::fprintf(stderr, "xprobe: cannot read (%d, %d) to (%d, %d)\n", from.x, from.y, to.x, to.y);
    return EXIT_CHECK;
  }
  std::printf("%d\n", *n);
  return EXIT_SUCCESS;
}

// The boxes of the pictures drawn in the colours, one line each ("X0 Y0 X1 Y1", inclusive
// pixels of the window), left to right.
int pictures(Display* dpy, int argc, char** args)
{
  const Window      win       = window_id(args[0]);
  const int         min_width = static_cast<int>(number(args[1]));
  std::vector<Rgb8> colours;
  for (int i = 2; i + 2 < argc; i += 3) {
    colours.push_back(to_rgb8(number(args[i]), number(args[i + 1]), number(args[i + 2])));
  }
  const auto boxes = find_pictures(dpy, win, colours, COLOUR_TOLERANCE, min_width);
  if (!boxes || boxes->empty()) {
    std::fprintf(stderr, "xprobe: %s\n",
                 boxes ? "no picture in those colours" : "cannot read the window");
    return EXIT_CHECK;
  }
  for (const PixelBox& b : *boxes) {
    std::printf("%d %d %d %d\n", b.x0, b.y0, b.x1, b.y1);
  }
  return EXIT_SUCCESS;
}

int expect(Display* dpy, char** args)
{
  const Window        win    = window_id(args[0]);
  const PixelPoint    p      = device(number(args[1]), args[2], args[3]);
  const Rgb8          wanted = to_rgb8(number(args[4]), number(args[5]), number(args[6]));
  const auto          until  = deadline(args[7]);
  std::optional<Rgb8> seen;
  do {
    seen = read_pixel(dpy, win, p);
    if (seen && near(*seen, wanted, COLOUR_TOLERANCE)) {
      return EXIT_SUCCESS;
    }
    pause_a_little();
  } while (Clock::now() < until);
  if (seen) {
    std::fprintf(stderr, "xprobe: pixel (%d, %d) is %d,%d,%d, wanted %d,%d,%d\n", p.x, p.y, seen->r,
                 seen->g, seen->b, wanted.r, wanted.g, wanted.b);
  } else {
    std::fprintf(stderr, "xprobe: pixel (%d, %d) cannot be read\n", p.x, p.y);
  }
  return EXIT_CHECK;
}

// The close request of a window manager: WM_PROTOCOLS carrying WM_DELETE_WINDOW, sent to the
// client that owns the top-level window.
int close_top_level(Display* dpy, Window win)
{
  const auto top = top_level_ancestor(dpy, win);
  if (!top) {
    std::fprintf(stderr, "xprobe: window 0x%lx has no top-level\n", win);
    return EXIT_CHECK;
  }
  XEvent ev{};
  ev.xclient.type         = ClientMessage;
  ev.xclient.window       = *top;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format       = 32;
  ev.xclient.data.l[0]    = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1]    = CurrentTime;
  XSendEvent(dpy, *top, False, NoEventMask, &ev);
  XSync(dpy, False);
  return g_x_errors == 0 ? EXIT_SUCCESS : EXIT_CHECK;
}

// The visual of the UI's window, of the host window it is embedded in, and the screen's default:
// GTK under GLX picks a visual of its own for its windows, which a child window must live with.
int visuals(Display* dpy, Window win)
{
  Window       root = 0, parent = 0;
  Window*      kids = nullptr;
  unsigned int n    = 0;
  if (XQueryTree(dpy, win, &root, &parent, &kids, &n) == 0) {
    return EXIT_CHECK;
  }
  if (kids != nullptr) {
    XFree(kids);
  }
  XWindowAttributes ui{}, host{};
  if (XGetWindowAttributes(dpy, win, &ui) == 0 || XGetWindowAttributes(dpy, parent, &host) == 0) {
    return EXIT_CHECK;
  }
  std::printf("ui 0x%lx depth %d, host 0x%lx depth %d, default 0x%lx depth %d\n",
              XVisualIDFromVisual(ui.visual), ui.depth, XVisualIDFromVisual(host.visual),
              host.depth, XVisualIDFromVisual(DefaultVisual(dpy, DefaultScreen(dpy))),
              DefaultDepth(dpy, DefaultScreen(dpy)));
  return EXIT_SUCCESS;
}

// Whole-window redraws a second, as the X server saw them: the area of every rectangle drawn
// into the window over SECONDS, in window areas. A frame presented in several requests still
// counts once; a partial one counts for its share.
int redraws(Display* dpy, Window win, const char* seconds)
{
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(dpy, &event_base, &error_base)) {
    std::fputs("xprobe: the X server has no DAMAGE\n", stderr);
    return EXIT_USAGE;
  }
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(dpy, win, &attrs) == 0 || attrs.width <= 0 || attrs.height <= 0) {
    std::fprintf(stderr, "xprobe: window 0x%lx cannot be read\n", win);
    return EXIT_CHECK;
  }
  const Damage damage = XDamageCreate(dpy, win, XDamageReportRawRectangles);
  XSync(dpy, False);
  const auto start = Clock::now();
  const auto until = deadline(seconds);
  double     area  = 0;
  while (Clock::now() < until && g_x_errors == 0) {
    while (XPending(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == event_base + XDamageNotify) {
        const auto& d  = reinterpret_cast<const XDamageNotifyEvent&>(ev);
        const int   x0 = std::max(0, static_cast<int>(d.area.x));
        const int   y0 = std::max(0, static_cast<int>(d.area.y));
        const int   x1 = std::min(attrs.width, d.area.x + d.area.width);
        const int   y1 = std::min(attrs.height, d.area.y + d.area.height);
        area += x1 > x0 && y1 > y0 ? static_cast<double>(x1 - x0) * (y1 - y0) : 0.0;
      }
    }
    pollfd fd{ ConnectionNumber(dpy), POLLIN, 0 };
    poll(&fd, 1, 10);
  }
  const double spent = std::chrono::duration<double>(Clock::now() - start).count();
  XDamageDestroy(dpy, damage);
  XSync(dpy, False);
  if (g_x_errors != 0) {
    std::fprintf(stderr, "xprobe: window 0x%lx went away\n", win);
    return EXIT_CHECK;
  }
  std::printf("%.1f\n", area / (static_cast<double>(attrs.width) * attrs.height) / spent);
  return EXIT_SUCCESS;
}

int run(Display* dpy, const std::string& cmd, int argc, char** args)
{
  if (cmd == "find" && argc == 4) {
    return find(dpy, args);
  }
  if (cmd == "find-all" && argc == 5) {
    return find_all(dpy, args);
  }
  if (cmd == "embedded" && argc == 1) {
    return embedded(dpy, window_id(args[0]));
  }
  if (cmd == "hold" && argc == 8) {
    return hold(dpy, args);
  }
  if (cmd == "top" && argc == 3) {
    return top(dpy, args);
  }
  if (cmd == "gone" && argc == 2) {
    return gone(dpy, args);
  }
  if (cmd == "key" && argc >= 4) {
    if (!have_xtest(dpy)) {
      std::fputs("xprobe: the X server has no XTest\n", stderr);
      return EXIT_USAGE;
    }
    return keys(dpy, argc, args);
  }
  if (cmd == "row" && argc == 8) {
    return row(dpy, args);
  }
  if (cmd == "count" && argc == 9) {
    return count(dpy, args);
  }
  if (cmd == "pictures" && argc >= 5 && (argc - 2) % 3 == 0) {
    return pictures(dpy, argc, args);
  }
  if (cmd == "click" && (argc == 4 || argc == 5)) {
    if (!have_xtest(dpy)) {
      std::fputs("xprobe: the X server has no XTest\n", stderr);
      return EXIT_USAGE;
    }
    const Window win   = window_id(args[0]);
    const int    times = argc == 5 ? static_cast<int>(number(args[4])) : 1;
    return click(dpy, win, device(number(args[1]), args[2], args[3]), times) ? EXIT_SUCCESS
                                                                             : EXIT_CHECK;
  }
  if (cmd == "drag" && argc == 7) {
    if (!have_xtest(dpy)) {
      std::fputs("xprobe: the X server has no XTest\n", stderr);
      return EXIT_USAGE;
    }
    const Window win   = window_id(args[0]);
    const double scale = number(args[1]);
    const int    steps = static_cast<int>(number(args[6]));
    return drag(dpy, win, device(scale, args[2], args[3]), device(scale, args[4], args[5]), steps)
             ? EXIT_SUCCESS
             : EXIT_CHECK;
  }
  if (cmd == "expect" && argc == 8) {
    return expect(dpy, args);
  }
  if (cmd == "shot" && argc == 2) {
    return write_ppm(dpy, window_id(args[0]), args[1]) ? EXIT_SUCCESS : EXIT_CHECK;
  }
  if (cmd == "close" && argc == 1) {
    return close_top_level(dpy, window_id(args[0]));
  }
  if (cmd == "redraws" && argc == 2) {
    return redraws(dpy, window_id(args[0]), args[1]);
  }
  if (cmd == "visuals" && argc == 1) {
    return visuals(dpy, window_id(args[0]));
  }
  std::fputs(USAGE, stderr);
  return EXIT_USAGE;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fputs("xprobe: cannot open the display\n", stderr);
    return EXIT_USAGE;
  }
  XSetErrorHandler(count_error);
  const int rc = run(dpy, argv[1], argc - 2, argv + 2);
  XCloseDisplay(dpy);
  return rc;
}
