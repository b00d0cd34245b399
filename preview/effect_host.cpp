// SPDX-License-Identifier: ISC
#include "effect_host.hpp"

#include "parameters.hpp"
#include "programme.hpp"

#include <chrono>
#include <cmath>
#include <vector>

namespace kelvorande {

namespace {
constexpr double   SAMPLE_RATE = 48000;
constexpr uint32_t BLOCK       = 256;
// The effect's defaults, matching the UI's.
} // namespace

bool EffectHost::open(const std::string& module_path, const std::string& bundle_dir,
                      std::string* why)
{
  const LV2_Descriptor* descriptor = module_.load(module_path, "lv2_descriptor", why);
  if (descriptor == nullptr) {
    return false;
  }
  // The list holds only its terminating null, so the effect is offered no host features.
  const LV2_Feature* features[] = { nullptr };
  module_.hold(descriptor->instantiate(descriptor, SAMPLE_RATE, bundle_dir.c_str(), features));
  if (module_.instance() == nullptr) {
    *why = "the effect could not be instantiated";
    return false;
  }
  for (uint32_t p = 0; p < PORTS; ++p) {
    // Seeded before the thread exists, so the first block already runs on the defaults if the UI
    // has written nothing.
    controls_[p].store(p >= PORT_THRESHOLD ? parameter(p).def : 0.0f, std::memory_order_relaxed);
  }
  return true;
}

void EffectHost::start()
{
  // The exchange lets only the first call create the thread; assigning over a joinable std::thread
  // would terminate the program.
  if (module_.instance() != nullptr && !running_.exchange(true)) {
    thread_ = std::thread([this] { run_loop(); });
  }
}

void EffectHost::close()
{
  // main closes explicitly and the destructor closes again; the exchange keeps the second call
  // from joining a finished thread. The join must precede the module's close, as run_loop calls
  // into the instance until it returns.
  if (running_.exchange(false)) {
    thread_.join();
  }
  module_.close();
}

EffectAccess EffectHost::access() const
{
  if (module_.instance() == nullptr) {
    return {};
  }
  return { module_.instance(), module_.descriptor()->extension_data };
}

void EffectHost::set_control(uint32_t port, float value)
{
  // The UI's write callback passes on whatever port it is given, so this range keeps such writes
  // off the meters.
  if (port >= PORT_THRESHOLD && port <= PORT_KEYPASS) {
    controls_[port].store(value, std::memory_order_relaxed);
  }
}

float EffectHost::output(uint32_t port) const
{
  return port < PORTS ? controls_[port].load(std::memory_order_relaxed) : 0.0f;
}

void EffectHost::run_loop()
{
  const LV2_Descriptor* const descriptor = module_.descriptor();
  const LV2_Handle            handle     = module_.instance();
  std::vector<float>          audio(PORT_THRESHOLD * BLOCK); // the six audio ports come first
  float                       control[PORTS] = {};
  for (uint32_t p = 0; p < PORT_THRESHOLD; ++p) {
    // The programme and the effect share these buffers, so no audio is copied between them.
    descriptor->connect_port(handle, p, &audio[p * BLOCK]);
  }
  for (uint32_t p = PORT_THRESHOLD; p < PORTS; ++p) {
    if (p != PORT_ENABLED) {
      descriptor->connect_port(handle, p, &control[p]);
    }
  }
  if (descriptor->activate != nullptr) {
    descriptor->activate(handle);
  }
  Programme programme(SAMPLE_RATE);
  using clock       = std::chrono::steady_clock;
  // 256 frames at 48000 Hz last about 5.33 ms.
  const auto period = std::chrono::nanoseconds(static_cast<long>(BLOCK / SAMPLE_RATE * 1e9));
  auto       next   = clock::now();
  while (running_.load(std::memory_order_relaxed)) {
    // The controls are copied in once per block, so the effect sees one consistent set.
    for (uint32_t p = PORT_THRESHOLD; p <= PORT_KEYPASS; ++p) {
      control[p] = controls_[p].load(std::memory_order_relaxed);
    }
    programme.render(&audio[0], &audio[BLOCK], &audio[2 * BLOCK], &audio[3 * BLOCK], BLOCK);
    descriptor->run(handle, BLOCK);
    for (uint32_t p = PORT_KEY_LEVEL; p < PORTS; ++p) {
      controls_[p].store(control[p], std::memory_order_relaxed);
    }
    // Zero, negative and NaN gains have no usable logarithm and are skipped. A gain of 0.5 gives
    // about 6.02 dB.
    if (control[PORT_GAIN] > 0.0f) {
      const float reduction = -20.0f * std::log10(control[PORT_GAIN]);
      // Only this thread writes the maximum, so a separate load and store lose no update.
      if (reduction > max_reduction_db_.load(std::memory_order_relaxed)) {
        max_reduction_db_.store(reduction, std::memory_order_relaxed);
      }
    }
    // Deadlines advance from the previous deadline, not from the current time, so lateness does
    // not add up: after a block that took 7 ms, the next wait is about 3.67 ms.
    next += period;
    std::this_thread::sleep_until(next);
  }
  if (descriptor->deactivate != nullptr) {
    descriptor->deactivate(handle);
  }
}

} // namespace kelvorande
