// SPDX-License-Identifier: ISC
// The effect's run() as a host calls it: the built module loaded with dlopen, all ports
// connected, 256-frame blocks at 48 kHz of a source under a key that comes and goes every
// quarter second, so the gain keeps moving. Like every instance, it writes the meter file.
#include "module_loader.hpp"

#include "port_map.hpp"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <lv2/core/lv2.h>
#include <string>
#include <vector>

using namespace kelvorande;

namespace {

constexpr double   RATE  = 48000.0;
constexpr uint32_t BLOCK = 256;

void effect_run(benchmark::State& state)
{
  void*       library = nullptr;
  std::string why;
  const auto* d =
    load_descriptor<LV2_Descriptor>(KELVORANDE_DUCKER_MODULE, "lv2_descriptor", &library, &why);
  LV2_Handle h = d != nullptr ? d->instantiate(d, RATE, "", nullptr) : nullptr;
  if (h == nullptr) {
    state.SkipWithError(d == nullptr ? why.c_str() : "instantiate failed");
    return;
  }
  // A second of programme, played in a loop.
  constexpr auto                    frames = static_cast<uint32_t>(RATE);
  std::vector<float>                source(frames), key(frames);
  std::array<std::vector<float>, 2> out{ std::vector<float>(BLOCK), std::vector<float>(BLOCK) };
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = i / RATE;
    source[i]      = static_cast<float>(0.5 * std::sin(2 * M_PI * 220 * t));
    key[i] =
      (i / (frames / 4)) % 2 == 0 ? static_cast<float>(0.8 * std::sin(2 * M_PI * 150 * t)) : 0.0f;
  }
  std::array<float, PORT_COUNT> controls{};
  controls[PORT_THRESHOLD] = -24;
  controls[PORT_AMOUNT]    = 15;
  controls[PORT_ATTACK]    = 10;
  controls[PORT_RELEASE]   = 200;
  controls[PORT_KEYPASS]   = 1;
  controls[PORT_ENABLED]   = 1;
  for (uint32_t port = PORT_THRESHOLD; port < PORT_COUNT; ++port) {
    d->connect_port(h, port, &controls[port]);
  }
  d->connect_port(h, PORT_OUT_L, out[0].data());
  d->connect_port(h, PORT_OUT_R, out[1].data());
  d->activate(h);
  uint32_t at = 0;
  for (auto _ : state) {
    d->connect_port(h, PORT_SOURCE_L, source.data() + at);
    d->connect_port(h, PORT_SOURCE_R, source.data() + at);
    d->connect_port(h, PORT_KEY_L, key.data() + at);
    d->connect_port(h, PORT_KEY_R, key.data() + at);
    d->run(h, BLOCK);
    benchmark::DoNotOptimize(out[0][BLOCK - 1]);
    at = at + 2 * BLOCK <= frames ? at + BLOCK : 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BLOCK);
  d->deactivate(h);
  d->cleanup(h);
  dlclose(library);
}

} // namespace

BENCHMARK(effect_run);
BENCHMARK_MAIN();
