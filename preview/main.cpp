// SPDX-License-Identifier: ISC
// The preview: a small self-contained host. It runs the ducker effect on a synthetic programme at
// real-time pace, shows the UI in a top-level window, idles it about 30 times a second, hands every
// UI write to the effect and the effect's meters back to the UI, and prints the writes.
#include "effect_host.hpp"
#include "host/scale.hpp"
#include "render/canvas.hpp"
#include "screenshot.hpp"
#include "ui_host.hpp"
#include "window_title.hpp"
#include "xvfb_server.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace kelvorande;

namespace {

struct Options {
  double      seconds = -1; // < 0: until the window is closed
  std::string screenshot;
  std::string scale;
  std::string bundle = KELVORANDE_BUILD_BUNDLE;
  std::string ui_module;
  bool        quiet = false;
};

void usage()
{
  std::puts(
    "usage: kelvorande-preview [--seconds N] [--screenshot FILE.png] [--scale S] [--bundle DIR]"
    " [--ui MODULE.so] [--quiet]\n"
    "  --seconds N          end after N seconds (default: when the window is closed)\n"
    "  --screenshot FILE    save the window as a PNG and end (headless: starts its own Xvfb)\n"
    "  --scale S            UI scale factor (sets KELVORANDE_UI_SCALE; default 2)\n"
    "  --bundle DIR         the bundle whose effect and UI to load (default: the build tree's)\n"
    "  --ui MODULE.so       the UI module to load (default: the one in the bundle)\n"
    "  --quiet              do not print port writes");
}

bool parse(int argc, char** argv, Options* o)
{
  for (int i = 1; i < argc; ++i) {
    const std::string arg  = argv[i];
    const bool        more = i + 1 < argc;
    if (arg == "--seconds" && more) {
      o->seconds = std::strtod(argv[++i], nullptr);
    } else if (arg == "--screenshot" && more) {
      o->screenshot = argv[++i];
    } else if (arg == "--scale" && more) {
      o->scale = argv[++i];
    } else if (arg == "--bundle" && more) {
      o->bundle = argv[++i];
    } else if (arg == "--ui" && more) {
      o->ui_module = argv[++i];
    } else if (arg == "--quiet") {
      o->quiet = true;
    } else {
      return false;
    }
  }
  return true;
}

struct WriteLog {
  bool        quiet  = false;
  long        writes = 0;
  EffectHost* effect = nullptr;
};

void print_write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t /*format*/,
                 const void* buffer)
{
  auto* log = static_cast<WriteLog*>(controller);
  ++log->writes;
  float value = 0;
  if (size == sizeof value) {
    std::memcpy(&value, buffer, sizeof value);
  }
  log->effect->set_control(port, value);
  if (!log->quiet) {
    std::printf("port %u <- %g\n", port, static_cast<double>(value));
    std::fflush(stdout);
  }
}

// Where no X display is set, a screenshot or a timed run gets a private Xvfb with room for the
// window at any scale the UI accepts; at its default the UI shrinks to fit a share of the
// screen, so the screen leaves it that margin. 0 when there is a display to run on, else the
// programme's exit status.
int ensure_display(const Options& options, XvfbServer& xvfb)
{
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    return 0;
  }
  if (options.screenshot.empty() && options.seconds < 0) {
    std::fputs("kelvorande-preview: no X display. Run it on a desktop (DISPLAY set), or render "
               "headless with --screenshot FILE.png.\n",
               stderr);
    return 2;
  }
  const double s = options.scale.empty()
                     ? DEFAULT_SCALE
                     : std::fmax(DEFAULT_SCALE, std::strtod(options.scale.c_str(), nullptr));
  const int    w =
    static_cast<int>(std::fmin(std::ceil(CANVAS_W * s * 100 / SCREEN_WIDTH_PERCENT) + 64, 16384));
  const int h =
    static_cast<int>(std::fmin(std::ceil(CANVAS_H * s * 100 / SCREEN_HEIGHT_PERCENT) + 64, 16384));
  std::string why;
  if (!xvfb.start(w, h, &why)) {
    std::fprintf(stderr, "kelvorande-preview: %s\n", why.c_str());
    return 1;
  }
  return 0;
}

struct RunResult {
  long idles       = 0;
  bool window_open = true; // false: the window was closed
};

// Idles the UI about 30 times a second until its window closes or the time is up, handing it
// the effect's meter outputs between idle calls as a host does.
RunResult run(const Options& options, UiHost& ui, EffectHost& effect, bool with_effect)
{
  using clock       = std::chrono::steady_clock;
  const auto start  = clock::now();
  const auto period = std::chrono::microseconds(33333);
  RunResult  result;
  auto       next = start;
  effect.start();
  while (result.window_open) {
    // What a host does between idle calls: the effect's meter outputs and its block counter
    // become port events.
    if (with_effect) {
      for (uint32_t port :
           { PORT_KEY_LEVEL, PORT_OUT_LEVEL, PORT_GAIN, PORT_SOURCE_LEVEL, PORT_BLOCKS }) {
        ui.port_event(port, effect.output(port));
      }
    }
    result.window_open = ui.idle();
    ++result.idles;
    const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
    if (options.seconds >= 0 && elapsed >= options.seconds) {
      break;
    }
    next += period;
    std::this_thread::sleep_until(next);
  }
  return result;
}

} // namespace

int main(int argc, char** argv)
{
  Options options;
  if (!parse(argc, argv, &options)) {
    usage();
    return 2;
  }
  if (!options.scale.empty()) {
    setenv("KELVORANDE_UI_SCALE", options.scale.c_str(), 1);
  }
  XvfbServer xvfb;
  if (const int status = ensure_display(options, xvfb); status != 0) {
    return status;
  }
  if (!options.screenshot.empty() && options.seconds < 0) {
    options.seconds = 8.0; // the ten-second history fills in about seven
  }
  if (options.ui_module.empty()) {
    options.ui_module = options.bundle + "/kelvorande_ui.so";
  }

  std::string why;
  EffectHost  effect;
  const bool  with_effect =
    effect.open(options.bundle + "/kelvorande_ducker.so", options.bundle + "/", &why);
  if (!with_effect) {
    std::fprintf(stderr, "kelvorande-preview: running the UI without the effect: %s\n",
                 why.c_str());
  }
  WriteLog log;
  log.quiet  = options.quiet;
  log.effect = &effect;
  UiHost ui;
  if (!ui.open(options.ui_module, print_write, &log, effect.access(), &why)) {
    std::fprintf(stderr, "kelvorande-preview: %s\n", why.c_str());
    return 1;
  }
  set_window_title(ui.window(), "Kelvorande ducker");

  const auto      start  = std::chrono::steady_clock::now();
  const RunResult result = run(options, ui, effect, with_effect);
  int             status = 0;
  if (!options.screenshot.empty()) {
    if (save_window_png(ui.window(), options.screenshot, &why)) {
      std::printf("saved %s\n", options.screenshot.c_str());
    } else {
      std::fprintf(stderr, "kelvorande-preview: %s\n", why.c_str());
      status = 1;
    }
  }
  ui.close();
  effect.close();
  const double seconds =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
    "preview: %.1f s, %ld idle calls, %ld port writes, deepest gain reduction %.1f dB, %s\n",
    seconds, result.idles, log.writes, static_cast<double>(effect.max_reduction_db()),
    result.window_open ? "time up" : "window closed");
  return status;
}
