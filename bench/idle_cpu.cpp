// SPDX-License-Identifier: ISC
// The CPU that an open UI costs its host, as a whole process: one instance with its own thread,
// driven by a host that idles at a given rate, while a writer keeps a lively meter file
// up to date. Reports the pump cycles a second, the process's CPU (the writer's own left out)
// and the X server's. Starts its own Xvfb when DISPLAY is unset; run as root, so that the meter
// file lives in a private /dev/shm (otherwise the history stays still and cycles are not counted).
//
//   kelvorande_idle_bench [SECONDS [RATE_HZ...]]     default: 5 s at 0, 30 and 60 Hz
#include "cpu_clock.hpp"
#include "private_shm_mount.hpp"
#include "xvfb_server.hpp"

#include "host/instance.hpp"
#include "host/lifecycle.hpp"
#include "meter_snapshot.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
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

private:
  void run()
  {
    const auto start = Clock::now();
    while (!stop_) {
      const double        t    = std::chrono::duration<double>(Clock::now() - start).count();
      const double        kick = std::exp(-std::fmod(t, 0.5) / 0.08);
      const double        gr   = kick > 0.06 ? 15.0 * kick : 0.0;
      const float         gain = static_cast<float>(std::pow(10.0, -gr / 20.0));
      const MeterSnapshot snap{ static_cast<float>(kick), 0.25f * gain, gain, 0.25f };
      const int           fd = open(METER_FILE_PATH, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = write(fd, &snap, sizeof snap);
        close(fd);
      }
      cpu_ns_ = thread_cpu_ns();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  }
  std::atomic<bool>    stop_{ false };
  std::atomic<int64_t> cpu_ns_{ 0 };
  std::thread          thread_;
};

int history_pos(UiInstance& ui)
{
  pthread_mutex_lock(&ui.lock);
  const int pos = ui.hist_pos;
  pthread_mutex_unlock(&ui.lock);
  return pos;
}

struct Figures {
  double cycles_per_s, cpu_percent, server_percent;
};

// One fresh instance; the host idles at `rate` Hz (0: never) for `seconds` after a short warm-up.
Figures measure(double rate, double seconds, const ServerClock& server, const MeterWriter* writer)
{
  UiInstance* ui =
    static_cast<UiInstance*>(ui_instantiate(nullptr, "", "", nullptr, nullptr, nullptr, nullptr));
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
    int pos = history_pos(*ui);
    while (Clock::now() < until) {
      next += period;
      std::this_thread::sleep_until(next);
      if (rate > 0) {
        ui_idle(ui);
      }
      const int now = history_pos(*ui); // fewer than 600 cycles between two looks
      *cycles += (now - pos + HISTORY_LEN) % HISTORY_LEN;
      pos = now;
    }
  };
  long warm = 0, cycles = 0;
  run(0.5, &warm);
  const int64_t writer0 = writer != nullptr ? writer->cpu_ns() : 0;
  const int64_t cpu0    = process_cpu_ns();
  const int64_t xs0     = server.cpu_ns();
  const auto    t0      = Clock::now();
  run(seconds, &cycles);
  const double  wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const int64_t cpu =
    process_cpu_ns() - cpu0 - (writer != nullptr ? writer->cpu_ns() - writer0 : 0);
  const int64_t xs = server.cpu_ns() - xs0;
  ui_cleanup(ui);
  return { static_cast<double>(cycles) / wall, static_cast<double>(cpu) / 1e7 / wall,
           static_cast<double>(xs) / 1e7 / wall };
}

} // namespace

int main(int argc, char** argv)
{
  const double        seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  std::vector<double> rates;
  for (int i = 2; i < argc; ++i) {
    rates.push_back(std::atof(argv[i]));
  }
  if (rates.empty()) {
    rates = { 0.0, 30.0, 60.0 };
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
  const MeterWriter* writer = shm ? new MeterWriter : nullptr;
  std::printf("%8s %10s %12s %12s\n", "idle Hz", "cycles/s", "process %", "X server %");
  for (const double rate : rates) {
    const Figures f = measure(rate, seconds, server, writer);
    std::printf("%8.0f %10.1f %12.1f %12.1f\n", rate, f.cycles_per_s, f.cpu_percent,
                f.server_percent);
  }
  delete writer;
  return 0;
}
