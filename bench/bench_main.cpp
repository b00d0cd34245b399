// SPDX-License-Identifier: ISC
// The frame's cost in CPU time of the drawing thread, against a fixed yardstick: presenting a
// plain image of the window's size. Starts its own Xvfb when DISPLAY is unset.
//
//   cycle_vs_reference  a whole pump cycle (meter step, event drain, draw with presentation),
//                       alternating with the yardstick presentation, both paced like the UI
//                       thread; X server CPU time beside each
//   draw                draw() and its presentation alone, paced the same way
//   phase_*             each part of the frame on its own, off screen, back to back
#include "cpu_clock.hpp"
#include "histories.hpp"
#include "reference_present.hpp"
#include "xvfb_server.hpp"

#include "host/instance.hpp"
#include "host/lifecycle.hpp"
#include "raster/raster.hpp"
#include "render/controls.hpp"
#include "render/draw.hpp"
#include "render/frame.hpp"
#include "render/frame_scratch.hpp"
#include "render/graph.hpp"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kelvorande;
using namespace kelvorande::bench;

namespace {

int pace_us()
{
  const char* v = std::getenv("KELVORANDE_BENCH_PACE_US");
  return v != nullptr ? std::atoi(v) : 16000; // the UI thread's sleep between cycles
}

int paced_iterations()
{
  const char* v = std::getenv("KELVORANDE_BENCH_ITERATIONS");
  return v != nullptr ? std::atoi(v) : 120;
}

int no_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
  return EAGAIN; // the benchmark runs every cycle itself
}

void ignore_write(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

// One UI instance made as a host makes it, without its private thread, and the yardstick window
// of the same size.
struct Fixture {
  UiInstance*                       ui = nullptr;
  std::unique_ptr<ReferencePresent> reference;

  explicit Fixture(double scale)
  {
    setenv("KELVORANDE_UI_SCALE", std::to_string(scale).c_str(), 1);
    thread_create_fn    = no_thread;
    LV2UI_Widget widget = nullptr;
    ui                  = static_cast<UiInstance*>(
      ui_instantiate(nullptr, "", "", ignore_write, nullptr, &widget, nullptr));
    if (ui == nullptr) {
      return;
    }
    const int w = cairo_image_surface_get_width(ui->img_surface);
    const int h = cairo_image_surface_get_height(ui->img_surface);
    reference   = std::make_unique<ReferencePresent>(w, w, h); // beside the UI's window
    for (int i = 0; i < 5; ++i) { // the map's events and the first frames
      pump_and_draw(*ui, false);
    }
    XSync(ui->display, False);
  }
  ~Fixture()
  {
    reference.reset();
    if (ui != nullptr) {
      ui_cleanup(ui);
    }
  }
};

std::map<double, std::unique_ptr<Fixture>> fixtures;
std::unique_ptr<ServerClock>               server;

Fixture* fixture(double scale)
{
  auto& f = fixtures[scale];
  if (!f) {
    f = std::make_unique<Fixture>(scale);
  }
  return f->ui != nullptr && f->reference->ok() ? f.get() : nullptr;
}

struct Figures {
  double cycle_ms, reference_ms, server_cycle_ms, server_reference_ms;
};
std::map<std::pair<double, int>, Figures> results;

// Nanoseconds summed over n cycles to milliseconds per cycle.
double per_cycle_ms(int64_t ns, int64_t n)
{
  return static_cast<double>(ns) / 1e6 / static_cast<double>(n);
}

// Cycles a second of an open UI: under jalv's 30 idle calls a second the UI thread adds one cycle
// between two of them.
constexpr double RATE = 60.0;

// Alternates the yardstick and a pump cycle, each followed by a sync and the UI thread's pause.
void cycle_vs_reference(benchmark::State& state, double scale, History history)
{
  Fixture* f = fixture(scale);
  if (f == nullptr) {
    state.SkipWithError("no UI instance");
    return;
  }
  int64_t cycle = 0, reference = 0, xs_cycle = 0, xs_reference = 0, n = 0;
  for (auto _ : state) {
    f->reference->touch();
    const int64_t s0 = server->cpu_ns();
    const int64_t t0 = thread_cpu_ns();
    f->reference->present();
    const int64_t t1 = thread_cpu_ns();
    f->reference->sync();
    const int64_t s1 = server->cpu_ns();
    usleep(static_cast<useconds_t>(pace_us()));

    fill_history(*f->ui, history); // the same data every cycle, whatever the meter file says
    const int64_t s2 = server->cpu_ns();
    const int64_t t2 = thread_cpu_ns();
    pump_and_draw(*f->ui, false);
    const int64_t t3 = thread_cpu_ns();
    XSync(f->ui->display, False);
    const int64_t s3 = server->cpu_ns();
    usleep(static_cast<useconds_t>(pace_us()));

    reference += t1 - t0;
    cycle += t3 - t2;
    xs_reference += s1 - s0;
    xs_cycle += s3 - s2;
    ++n;
    state.SetIterationTime(static_cast<double>(t3 - t2) / 1e9);
  }
  const Figures fig{ per_cycle_ms(cycle, n), per_cycle_ms(reference, n), per_cycle_ms(xs_cycle, n),
                     per_cycle_ms(xs_reference, n) };
  results[{ scale, static_cast<int>(history) }] = fig;
  state.counters["cycle_ms"]                    = fig.cycle_ms;
  state.counters["reference_ms"]                = fig.reference_ms;
  state.counters["ratio"]                       = fig.cycle_ms / fig.reference_ms;
  state.counters["xserver_cycle_ms"]            = fig.server_cycle_ms;
  state.counters["xserver_reference_ms"]        = fig.server_reference_ms;
}

// draw() with its presentation, paced like the UI thread.
void draw_paced(benchmark::State& state, double scale, History history)
{
  Fixture* f = fixture(scale);
  if (f == nullptr) {
    state.SkipWithError("no UI instance");
    return;
  }
  fill_history(*f->ui, history);
  int64_t xs = 0, n = 0;
  for (auto _ : state) {
    const int64_t s0 = server->cpu_ns();
    const int64_t t0 = thread_cpu_ns();
    draw(*f->ui, *f->ui);
    XFlush(f->ui->display);
    const int64_t t1 = thread_cpu_ns();
    XSync(f->ui->display, False);
    xs += server->cpu_ns() - s0;
    ++n;
    state.SetIterationTime(static_cast<double>(t1 - t0) / 1e9);
    usleep(static_cast<useconds_t>(pace_us()));
  }
  state.counters["xserver_ms"] = per_cycle_ms(xs, n);
}

// One part of the frame, drawn off screen on what the frame draws before it (not timed), so that
// it meets the pixels that it meets in a real frame.
using Part = void (*)(UiInstance&);

// A part of the frame with a painter of its own, as render_frame makes one for the whole frame.
template<void (*Draw)(FramePainter&, const UiState&)>
void painted(UiInstance& ui)
{
  FramePainter p(ui.img_cr, frame_scratch(ui));
  Draw(p, ui);
}
void whole_frame(UiInstance& ui)
{
  render_frame(ui, ui);
}
void background_grid(FramePainter& p, const UiState&)
{
  draw_graph_background(p);
}
void scales(FramePainter& p, const UiState&)
{
  draw_graph_scales(p);
}

struct Step {
  Part part;
  bool timed;
};
void phase(benchmark::State& state, double scale, History history, std::vector<Step> steps)
{
  Fixture* f = fixture(scale);
  if (f == nullptr) {
    state.SkipWithError("no UI instance");
    return;
  }
  fill_history(*f->ui, history);
  render_frame(*f->ui, *f->ui);
  for (auto _ : state) {
    int64_t spent = 0;
    for (const Step& s : steps) {
      cairo_surface_flush(f->ui->img_surface);
      const int64_t t0 = thread_cpu_ns();
      s.part(*f->ui);
      cairo_surface_flush(f->ui->img_surface); // whatever the part left pending
      spent += s.timed ? thread_cpu_ns() - t0 : 0;
    }
    state.SetIterationTime(static_cast<double>(spent) / 1e9);
  }
}

const double  SCALES[]    = { 1.0, 2.0, 3.0 };
const History HISTORIES[] = { History::silent, History::smooth, History::lively };

void register_all()
{
  for (const double scale : SCALES) {
    for (const History h : HISTORIES) {
      const std::string tag =
        "/scale:" + std::to_string(static_cast<int>(scale)) + "/" + history_name(h);
      benchmark::RegisterBenchmark(("cycle_vs_reference" + tag).c_str(), cycle_vs_reference, scale,
                                   h)
        ->UseManualTime()
        ->Iterations(paced_iterations())
        ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("draw" + tag).c_str(), draw_paced, scale, h)
        ->UseManualTime()
        ->Iterations(paced_iterations())
        ->Unit(benchmark::kMillisecond);
      struct Phase {
        const char*       name;
        std::vector<Step> steps;
      };
      const Phase phases[] = {
        { "phase_background_grid", { { painted<background_grid>, true } } },
        { "phase_history",
          { { painted<background_grid>, false },
            { painted<scales>, false },
            { painted<draw_graph_history>, true } } },
        // The scales, and the lines with their labels and the legend: either side of the history.
        { "phase_lines_labels",
          { { painted<background_grid>, false },
            { painted<scales>, true },
            { painted<draw_graph_history>, false },
            { painted<draw_graph_lines>, true } } },
        { "phase_controls_bars",
          { { painted<draw_graph_panel>, false }, { painted<draw_control_panel>, true } } },
        { "render_frame", { { whole_frame, true } } },
      };
      for (const Phase& p : phases) {
        benchmark::RegisterBenchmark((std::string(p.name) + tag).c_str(), phase, scale, h, p.steps)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

void print_summary()
{
  if (results.empty()) {
    return;
  }
  std::printf(
    "\nPump cycle against the yardstick presentation (CPU time of the drawing thread):\n");
  std::printf("%-6s %-7s %10s %10s %7s %12s %12s %14s\n", "scale", "history", "cycle ms",
              "yardst. ms", "ratio", "X cycle ms", "X yardst. ms", "core % at rate");
  for (const auto& [key, f] : results) {
    std::printf("%-6.0f %-7s %10.3f %10.3f %7.2f %12.3f %12.3f %14.1f\n", key.first,
                history_name(static_cast<History>(key.second)), f.cycle_ms, f.reference_ms,
                f.cycle_ms / f.reference_ms, f.server_cycle_ms, f.server_reference_ms,
                f.cycle_ms * RATE / 10.0);
  }
  std::printf(
    "(core %% at rate: the drawing threads' CPU per second of an open UI at %.0f cycles a\n"
    " second: 30 host idle calls and the UI thread's cycles between them)\n",
    RATE);
  std::printf("(coverage composited %s columns at a time on this processor)\n",
              Rasterizer::wide_vectors_available() ? "eight" : "four");
}

} // namespace

int main(int argc, char** argv)
{
  XvfbServer xvfb;
  if (std::getenv("DISPLAY") == nullptr) {
    // Room for the largest UI window and the yardstick's beside it.
    std::string why;
    if (!xvfb.start(5600, 1400, &why)) {
      std::fprintf(stderr, "kelvorande_bench: %s\n", why.c_str());
      return 1;
    }
  }
  server = std::make_unique<ServerClock>(std::getenv("DISPLAY"));
  if (!server->found()) {
    std::fprintf(stderr, "kelvorande_bench: X server process not found; its CPU time reads -1\n");
  }
  benchmark::Initialize(&argc, argv);
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  print_summary();
  fixtures.clear();
  benchmark::Shutdown();
  return 0;
}
