// SPDX-License-Identifier: ISC
#include "host/write_queue.hpp"

namespace kelvorande {

void WriteQueue::push(uint32_t port, float value, HostCall call) noexcept
{
  if (count == CAPACITY) {
    compact();
  }
  if (count < CAPACITY) {
    items[count++] = PortWrite{ port, value, call };
  }
}

void WriteQueue::compact() noexcept
{
  // Walk from the newest back, keeping the first (newest) entry seen for each port and kind, then
  // restore chronological order among the survivors.
  int kept = 0;
  for (int i = count - 1; i >= 0; --i) {
    bool newer_exists = false;
    for (int j = 0; j < kept; ++j) {
      const PortWrite& kept_item = items[CAPACITY - 1 - j];
      if (kept_item.port == items[i].port && kept_item.call == items[i].call) {
        newer_exists = true;
        break;
      }
    }
    if (!newer_exists) {
      // Survivors collect at the top end; i never reaches that end before they are written
      // because at most `count - i` survivors exist at step i.
      items[CAPACITY - 1 - kept] = items[i];
      ++kept;
    }
  }
  for (int j = 0; j < kept; ++j) {
    items[j] = items[CAPACITY - kept + j];
  }
  count = kept;
}

bool WriteQueue::holds(uint32_t port, HostCall call) const noexcept
{
  for (int i = 0; i < count; ++i) {
    if (items[i].port == port && items[i].call == call) {
      return true;
    }
  }
  return false;
}

} // namespace kelvorande
