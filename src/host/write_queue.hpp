// SPDX-License-Identifier: ISC
// Port writes made on the private UI thread wait here until the host's next idle call delivers
// them on the host's own thread, where LV2 says a UI's host functions must be called.
#pragma once

#include <cstdint>

namespace kelvorande {

struct PortWrite {
  uint32_t port;
  float    value;
};

// Fixed capacity, no allocation. When full, it keeps only the newest value of each port (in the
// order of those newest writes), so the host always ends up with every port's latest value.
struct WriteQueue {
  static constexpr int CAPACITY = 256;
  PortWrite            items[CAPACITY];
  int32_t              count;

  void push(uint32_t port, float value) noexcept;
  void compact() noexcept;
  void clear() noexcept { count = 0; }
};

} // namespace kelvorande
