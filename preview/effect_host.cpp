// SPDX-License-Identifier: ISC
#include "effect_host.hpp"

#include "parameters.hpp"

#include "module_loader.hpp"
#include "programme.hpp"

#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <vector>

namespace kelvorande {

namespace {
// Runs the effect in two halves joined by an array of atomic floats. The caller's side loads the
// module, seeds the controls, starts and stops the thread, and reads or writes single ports. The
// audio thread connects the ports, then for each block copies controls in, renders the programme,
// runs the effect and copies meters out. The order is open, start, close, since the thread uses
// the handle that open creates.
constexpr double   SAMPLE_RATE = 48000;
constexpr uint32_t BLOCK       = 256;
// The effect's defaults, matching the UI's.
} // namespace

bool EffectHost::open(const std::string& module_path, const std::string& bundle_dir,
                      std::string* why)
{
  descriptor_ = load_descriptor<LV2_Descriptor>(module_path, "lv2_descriptor", &library_, why);
  if (descriptor_ == nullptr) {
    return false;
  }
  const LV2_Feature* features[] = { nullptr };
  handle_ = descriptor_->instantiate(descriptor_, SAMPLE_RATE, bundle_dir.c_str(), features);
  if (handle_ == nullptr) {
    *why = "the effect could not be instantiated";
    return false;
  }
  // Runs before the thread exists, so the first block already finds each control at its default;
  // the audio and meter entries begin at 0.
  for (uint32_t p = 0; p < PORTS; ++p) {
    controls_[p].store(p >= PORT_THRESHOLD ? parameter(p).def : 0.0f, std::memory_order_relaxed);
  }
  return true;
}

void EffectHost::start()
{
  // The exchange lets one call through: assigning to a thread that is still joinable would
  // terminate the program.
  if (handle_ != nullptr && !running_.exchange(true)) {
    thread_ = std::thread([this] { run_loop(); });
  }
}

void EffectHost::close()
{
  // The thread must be joined before cleanup, as it may be inside run(). The library goes last
  // because the descriptor and its functions live in it; it can be loaded even when instantiation
  // failed.
  if (running_.exchange(false)) {
    thread_.join();
  }
  if (handle_ != nullptr) {
    descriptor_->cleanup(handle_);
    handle_ = nullptr;
  }
  if (library_ != nullptr) {
    dlclose(library_);
    library_ = nullptr;
  }
}

EffectAccess EffectHost::access() const
{
  if (handle_ == nullptr) {
    return {};
  }
  return { handle_, descriptor_->extension_data };
}

void EffectHost::set_control(uint32_t port, float value)
{
  // Refuses audio, bypass and meter ports, so a UI write cannot overwrite a meter value.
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
  std::vector<float> audio(PORT_THRESHOLD * BLOCK); // the six audio ports come first
  float              control[PORTS] = {};
  for (uint32_t p = 0; p < PORT_THRESHOLD; ++p) {
    descriptor_->connect_port(handle_, p, &audio[p * BLOCK]);
  }
  for (uint32_t p = PORT_THRESHOLD; p < PORTS; ++p) {
    if (p != PORT_ENABLED) {
      descriptor_->connect_port(handle_, p, &control[p]);
    }
  }
  if (descriptor_->activate != nullptr) {
    descriptor_->activate(handle_);
  }
  Programme programme(SAMPLE_RATE);
  using clock       = std::chrono::steady_clock;
  // 256 frames at 48000 Hz give 5333333 ns a block.
  const auto period = std::chrono::nanoseconds(static_cast<long>(BLOCK / SAMPLE_RATE * 1e9));
  auto       next   = clock::now();
  while (running_.load(std::memory_order_relaxed)) {
    // The controls are copied in once per block, so the effect sees one consistent set.
    for (uint32_t p = PORT_THRESHOLD; p <= PORT_KEYPASS; ++p) {
      control[p] = controls_[p].load(std::memory_order_relaxed);
    }
    programme.render(&audio[0], &audio[BLOCK], &audio[2 * BLOCK], &audio[3 * BLOCK], BLOCK);
    descriptor_->run(handle_, BLOCK);
    for (uint32_t p = PORT_KEY_LEVEL; p < PORTS; ++p) {
      controls_[p].store(control[p], std::memory_order_relaxed);
    }
    // A gain of 0 would make the logarithm infinite. A gain of 0.5 gives about 6.02 dB; above 1
    // the result is negative and never replaces the initial 0.
    if (control[PORT_GAIN] > 0.0f) {
      const float reduction = -20.0f * std::log10(control[PORT_GAIN]);
      if (reduction > max_reduction_db_.load(std::memory_order_relaxed)) {
        max_reduction_db_.store(reduction, std::memory_order_relaxed);
      }
    }
    next += period;
    std::this_thread::sleep_until(next);
  }
  if (descriptor_->deactivate != nullptr) {
    descriptor_->deactivate(handle_);
  }
}

} // namespace kelvorande
