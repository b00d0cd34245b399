// SPDX-License-Identifier: ISC
// The instance's latest meters, published by the audio thread and read by a UI thread at once,
// without a lock: a sequence counter around four atomic values, so a reader always gets the
// values of one and the same block.
#pragma once

#include "meter_snapshot.hpp"

#include <atomic>
#include <cstdint>

namespace kelvorande::ducker {

class PublishedMeters {
public:
  // One writer: the audio thread. Never blocks.
  void publish(const MeterSnapshot& snapshot) noexcept;

  // Any number of readers on any threads. False, with `out` untouched, before the first
  // publish or when every one of a few attempts overlapped a publish in progress.
  bool read(MeterSnapshot* out) const noexcept;

private:
  // Odd while a publish is in progress; 0 until the first one.
  std::atomic<uint32_t> sequence_{ 0 };
  std::atomic<float>    values_[4]{};
};

} // namespace kelvorande::ducker
