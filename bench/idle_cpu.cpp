// SPDX-License-Identifier: ISC
// The CPU that an open UI costs its host, as a whole process: one instance with its own thread,
// embedded in a host window and driven by a host that idles at a given rate, while a writer keeps
// a lively meter file up to date. Reports the pump cycles and frames a second, the process's CPU
// (the writer's own left out) and the X server's. Starts its own Xvfb when DISPLAY is unset; run
// as root, so that the meter file lives in a private /dev/shm (otherwise the history stays still
// and cycles are not counted).
//
// A case is a host idle rate in Hz, shown; RATE:hidden, the host's window unmapped (minimised);
// or RATE:still, the meters silent long enough that the whole history is one repeated sample
// (the transport stopped; it waits 11 s for that first).
//
//   kelvorande_idle_bench [SECONDS [CASE...]]   default: 5 s, cases 0 30 60 30:hidden 30:still
#include "cpu_clock.hpp"
#include "private_shm_mount.hpp"
#include "xvfb_server.hpp"

#include "host/instance.hpp"
#include "host/lifecycle.hpp"
#include "meter_snapshot.hpp"
#include "state/history.hpp"

#include <X11/Xlib.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::bench;
using Clock = std::chrono::steady_clock;

namespace {

// A kick every half second over a steady bed, rewritten every 4 ms as the effect would.
class MeterWriter {
public:
  MeterWriter()
    : thread_([this] { run(); })
  {
  }
  ~MeterWriter()
  {
    stop_ = true;
    thread_.join();
  }
  int64_t cpu_ns() const { return cpu_ns_.load(); }
  void    set_silent(bool silent) { silent_ = silent; }

private:
  void run()
  {
    const auto start = Clock::now();
    while (!stop_) {
      const double        t    = std::chrono::duration<double>(Clock::now() - start).count();
      const double        kick = std::exp(-std::fmod(t, 0.5) / 0.08);
      const double        gr   = kick > 0.06 ? 15.0 * kick : 0.0;
      const float         gain = static_cast<float>(std::pow(10.0, -gr / 20.0));
      const MeterSnapshot snap =
        silent_ ? MeterSnapshot{ 0.0f, 0.0f, 1.0f, 0.0f }
                : MeterSnapshot{ static_cast<float>(kick), 0.25f * gain, gain, 0.25f };
      const int fd = open(METER_FILE_PATH, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = write(fd, &snap, sizeof snap);
        close(fd);
      }
      cpu_ns_ = thread_cpu_ns();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  }
  std::atomic<bool>    stop_{ false };
  std::atomic<bool>    silent_{ false };
  std::atomic<int64_t> cpu_ns_{ 0 };
  std::thread          thread_;
};

struct Counts {
  int     hist_pos;
  int64_t frames;
};

Counts counts(UiInstance& ui)
{
  pthread_mutex_lock(&ui.lock);
  const Counts c{ ui.hist_pos, ui.frames_presented };
  pthread_mutex_unlock(&ui.lock);
  return c;
}

enum class Mode { shown, hidden, still };

struct Case {
  double rate; // idle calls a second; 0: never
  Mode   mode;
};

Case parse_case(const std::string& arg)
{
  const size_t      colon = arg.find(':');
  const double      rate  = std::atof(arg.substr(0, colon).c_str());
  const std::string mode  = colon == std::string::npos ? "" : arg.substr(colon + 1);
  return { rate, mode == "hidden" ? Mode::hidden : mode == "still" ? Mode::still : Mode::shown };
}

const char* mode_name(Mode m)
{
  return m == Mode::hidden ? "hidden" : m == Mode::still ? "still" : "shown";
}

struct Figures {
  double cycles_per_s, frames_per_s, cpu_percent, server_percent;
};

// One fresh instance in a host window of its own; the host idles at the case's rate for
// `seconds` after a warm-up.
Figures measure(const Case& c, double seconds, const ServerClock& server, MeterWriter* writer,
                Display* host)
{
  const double rate = c.rate;
  const Window host_window =
    XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1800, 920, 0, 0, 0);
  XMapWindow(host, host_window);
  XSync(host, False);
  LV2_Feature        parent{ LV2_UI__parent,
                      reinterpret_cast<void*>(static_cast<uintptr_t>(host_window)) };
  const LV2_Feature* features[] = { &parent, nullptr };
  if (writer != nullptr) {
    writer->set_silent(c.mode == Mode::still);
  }
  UiInstance* ui =
    static_cast<UiInstance*>(ui_instantiate(nullptr, "", "", nullptr, nullptr, nullptr, features));
  if (ui == nullptr) {
    std::fprintf(stderr, "kelvorande_idle_bench: no UI instance\n");
    std::exit(1);
  }
  const auto period =
    rate > 0
      ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate))
      : std::chrono::milliseconds(50);
  auto next = Clock::now();
  auto run  = [&](double s, long* cycles) {
    const auto until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    int pos = counts(*ui).hist_pos;
    while (Clock::now() < until) {
      next += period;
      std::this_thread::sleep_until(next);
      if (rate > 0) {
        ui_idle(ui);
      }
      const int now = counts(*ui).hist_pos; // fewer than 600 cycles between two looks
      *cycles += (now - pos + HISTORY_LEN) % HISTORY_LEN;
      pos = now;
    }
  };
  long warm = 0, cycles = 0;
  if (c.mode == Mode::hidden) {
    XUnmapWindow(host, host_window);
    XSync(host, False);
  }
  run(c.mode == Mode::still ? 11.0 : 0.5, &warm);
  const int64_t frames0 = counts(*ui).frames;
  const int64_t writer0 = writer != nullptr ? writer->cpu_ns() : 0;
  const int64_t cpu0    = process_cpu_ns();
  const int64_t xs0     = server.cpu_ns();
  const auto    t0      = Clock::now();
  run(seconds, &cycles);
  const double  wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const int64_t cpu =
    process_cpu_ns() - cpu0 - (writer != nullptr ? writer->cpu_ns() - writer0 : 0);
  const int64_t xs     = server.cpu_ns() - xs0;
  const int64_t frames = counts(*ui).frames - frames0;
  ui_cleanup(ui);
  XDestroyWindow(host, host_window);
  XSync(host, False);
  return { static_cast<double>(cycles) / wall, static_cast<double>(frames) / wall,
           static_cast<double>(cpu) / 1e7 / wall, static_cast<double>(xs) / 1e7 / wall };
}

} // namespace

int main(int argc, char** argv)
{
  const double      seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  std::vector<Case> cases;
  for (int i = 2; i < argc; ++i) {
    cases.push_back(parse_case(argv[i]));
  }
  if (cases.empty()) {
    for (const char* c : { "0", "30", "60", "30:hidden", "30:still" }) {
      cases.push_back(parse_case(c));
    }
  }
  std::string shm_why;
  const bool  shm = enter_private_shm(&shm_why); // before any thread starts
  XvfbServer  xvfb;
  if (std::getenv("DISPLAY") == nullptr) {
    std::string why;
    if (!xvfb.start(1920, 1080, &why)) {
      std::fprintf(stderr, "kelvorande_idle_bench: %s\n", why.c_str());
      return 1;
    }
  }
  if (std::getenv("KELVORANDE_UI_SCALE") == nullptr) {
    setenv("KELVORANDE_UI_SCALE", "2", 1);
  }
  const ServerClock server(std::getenv("DISPLAY"));
  if (!shm) {
    std::fprintf(stderr, "kelvorande_idle_bench: no private /dev/shm (not root?): the history "
                         "stays still and cycles are not counted\n");
  }
  Display* host = XOpenDisplay(nullptr); // the host's own connection, for its window
  if (host == nullptr) {
    std::fprintf(stderr, "kelvorande_idle_bench: no display\n");
    return 1;
  }
  MeterWriter* writer = shm ? new MeterWriter : nullptr;
  std::printf("%8s %7s %10s %10s %12s %12s\n", "idle Hz", "window", "cycles/s", "frames/s",
              "process %", "X server %");
  for (const Case& c : cases) {
    const Figures f = measure(c, seconds, server, writer, host);
    std::printf("%8.0f %7s %10.1f %10.1f %12.1f %12.1f\n", c.rate, mode_name(c.mode),
                f.cycles_per_s, f.frames_per_s, f.cpu_percent, f.server_percent);
    std::fflush(stdout);
  }
  delete writer;
  XCloseDisplay(host);
  return 0;
}
