#include "meters/meter_step.hpp"

#include "meters/history.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorande {

void meter_step(UiInstance& ui, const char* path) noexcept
{
  // The file sits in a world-writable directory: a FIFO put there would block a plain open
  // forever (and with it the host's thread, through the lock), so open without blocking and
  // read only a regular file. No descriptor leaks into a child if the host forks.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  MeterSnapshot snap{};
  ssize_t       got = -1;
  struct stat   st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    got = read(fd, &snap, sizeof snap);
  }
  close(fd);
  if (got != static_cast<ssize_t>(sizeof snap)) {
    return; // short read, empty file, read error or not a regular file: nothing changes
  }

  // Stored as they stand; readers clamp for display.
  relaxed_store(ui.key_level, snap.key_level);
  relaxed_store(ui.out_level, snap.out_level);
  relaxed_store(ui.gain, snap.gain);
  ui.source_level = snap.source_level; // no port writes this one
  history_push(ui, snap.key_level, gain_reduction_db(snap.gain), snap.source_level, snap.out_level);
}

} // namespace kelvorande
