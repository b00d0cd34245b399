// SPDX-License-Identifier: ISC
#include "meters/meter_step.hpp"

#include "host/ui_state.hpp"
#include "meters/gain_reduction.hpp"
#include "meters/history.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorande {

namespace {

bool read_meter_file(const char* path, MeterSnapshot* snap) noexcept
{
  // The file sits in a world-writable directory: a FIFO put there would block a plain open
  // forever (and with it the host's thread, through the lock), so open without blocking and
  // read only a regular file. No descriptor leaks into a child if the host forks.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  ssize_t     got = -1;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    got = read(fd, snap, sizeof *snap);
  }
  close(fd);
  // A short read, an empty file, a read error or not a regular file: nothing changes.
  return got == static_cast<ssize_t>(sizeof *snap);
}

} // namespace

void meter_step(UiState& ui, const char* path) noexcept
{
  // With the own instance at hand the shared file is not even opened: it holds whichever
  // instance on the machine wrote last.
  MeterSnapshot snap{};
  const bool    got = ui.meter_feed.read != nullptr
                        ? ui.meter_feed.read(ui.meter_feed.instance, &snap) != 0
                        : read_meter_file(path, &snap);
  if (!got) {
    return;
  }

  // Stored as they stand; readers clamp for display.
  relaxed_store(ui.key_level, snap.key_level);
  relaxed_store(ui.out_level, snap.out_level);
  relaxed_store(ui.gain, snap.gain);
  ui.source_level = snap.source_level; // no port writes this one
  history_push(ui, snap.key_level, gain_reduction_db(snap.gain), snap.source_level, snap.out_level);
}

} // namespace kelvorande
