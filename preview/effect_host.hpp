// SPDX-License-Identifier: ISC
// The preview's audio side: loads the ducker effect as a host does (dlopen + lv2_descriptor) and
// runs it at real-time pace on a synthetic programme in a thread of its own.
#pragma once

#include "ui_host.hpp"

#include <atomic>
#include <lv2/core/lv2.h>
#include <string>
#include <thread>

namespace kelvorande {

class EffectHost {
public:
  // Ports 0 to 13. The bypass (14) stays unconnected: the effect then runs enabled, its default.
  static constexpr uint32_t PORTS = 14;
  ~EffectHost() { close(); }

  bool open(const std::string& module_path, const std::string& bundle_dir, std::string* why);
  void start(); // the audio thread
  void close();

  // Control inputs 6..10 from the UI; outputs 11..13 for the UI. Any thread.
  void  set_control(uint32_t port, float value);
  float output(uint32_t port) const;
  float max_reduction_db() const { return max_reduction_db_.load(std::memory_order_relaxed); }
  // For the UI in the same process; empty unless open.
  EffectAccess access() const;

private:
  void run_loop();

  void*                 library_    = nullptr;
  const LV2_Descriptor* descriptor_ = nullptr;
  LV2_Handle            handle_     = nullptr;
  std::thread           thread_;
  std::atomic<bool>     running_{ false };
  std::atomic<float>    controls_[PORTS]{};
  std::atomic<float>    max_reduction_db_{ 0 };
};

} // namespace kelvorande
