// SPDX-License-Identifier: ISC
#include "host/write_queue.hpp"

namespace kelvorande {

void WriteQueue::push(uint32_t port, float value) noexcept
{
  if (count == CAPACITY) {
    compact();
  }
  if (count < CAPACITY) {
    items[count++] = PortWrite{ port, value };
  }
}

void WriteQueue::compact() noexcept
{
  // Walk from the newest back, keeping the first (newest) write seen for each port, then restore
  // chronological order among the survivors.
  int kept = 0;
  for (int i = count - 1; i >= 0; --i) {
    bool newer_exists = false;
    for (int j = 0; j < kept; ++j) {
      if (items[CAPACITY - 1 - j].port == items[i].port) {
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

} // namespace kelvorande
