// SPDX-License-Identifier: ISC
// Port writes and gesture calls made on the private UI thread wait here until the host's next
// idle call delivers them on the host's own thread, where LV2 says a UI's host functions must be
// called. One queue for both keeps a gesture's start, its writes and its end in order.
#pragma once

#include <cstdint>

namespace kelvorande {

// What a queued entry asks of the host.
enum class HostCall : int32_t {
  write,         // the port write of `value`
  touch_grab,    // the touch feature: a gesture on `port` begins
  touch_release, // ... and ends
};

struct PortWrite {
  uint32_t port;
  float    value;
  HostCall call;
};

// Fixed capacity, no allocation. When full, it keeps only the newest entry of each port and kind
// (in the order of those newest entries), so the host always ends up with every port's latest
// value, and a gesture that was begun and ended is still begun before it ends.
struct WriteQueue {
  static constexpr int CAPACITY = 256;
  PortWrite            items[CAPACITY];
  int32_t              count;

  void push(uint32_t port, float value, HostCall call = HostCall::write) noexcept;
  void compact() noexcept;
  bool holds(uint32_t port, HostCall call) const noexcept;
  void clear() noexcept { count = 0; }
};

} // namespace kelvorande
