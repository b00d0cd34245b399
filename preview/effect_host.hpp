// SPDX-License-Identifier: ISC
// The preview's audio side: loads the ducker effect as a host does (dlopen + lv2_descriptor) and
// runs it at real-time pace on a synthetic programme in a thread of its own.
#pragma once

#include "module_loader.hpp"
#include "port_map.hpp"

#include <atomic>
#include <lv2/core/lv2.h>
#include <string>
#include <thread>

namespace kelvorande {

// The effect instance behind the UI, which an in-process host lets the UI reach (instance-access
// and data-access). Both null: the UI gets neither feature.
struct EffectAccess {
  LV2_Handle instance                            = nullptr;
  const void* (*extension_data)(const char* uri) = nullptr;
};

class EffectHost {
public:
  // Every port but the bypass, which stays unconnected: the effect then runs enabled.
  static constexpr uint32_t PORTS = PORT_COUNT;
  ~EffectHost() { close(); }

  bool open(const std::string& module_path, const std::string& bundle_dir, std::string* why);
  void start(); // the audio thread
  void close();

  // Control inputs (threshold to KeyPass) from the UI; the meter outputs for the UI. Any thread.
  void  set_control(uint32_t port, float value);
  float output(uint32_t port) const;
  float max_reduction_db() const { return max_reduction_db_.load(std::memory_order_relaxed); }
  // For the UI in the same process; empty unless open.
  EffectAccess access() const;

private:
  void run_loop();

  LoadedModule<LV2_Descriptor> module_;
  std::thread                  thread_;
  std::atomic<bool>            running_{ false };
  std::atomic<float>           controls_[PORTS]{};
  std::atomic<float>           max_reduction_db_{ 0 };
};

} // namespace kelvorande
