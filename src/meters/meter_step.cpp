// SPDX-License-Identifier: ISC
#include "meters/meter_step.hpp"

#include "meters/gain_reduction.hpp"
#include "state/block_counter.hpp"
#include "state/history.hpp"
#include "state/ui_state.hpp"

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
  struct stat st{};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    got = read(fd, snap, sizeof *snap);
  }
  close(fd);
  // A short read, an empty file, a read error or not a regular file: nothing changes.
  return got == static_cast<ssize_t>(sizeof *snap);
}

// The own instance's blocks since the previous step. Between blocks (a host's large blocks) the
// last values stay; once it has processed none for a while, or none at all yet, it is silent.
MeterSnapshot instance_meters(UiState& ui, int64_t now_ns) noexcept
{
  MeterSnapshot snap{};
  if (ui.meter_feed.read(ui.meter_feed.instance, &snap) != 0) {
    ui.feed_block_ns = now_ns;
    return snap;
  }
  if (ui.feed_block_ns != 0 && now_ns - ui.feed_block_ns < INSTANCE_STOPPED_NS) {
    return { relaxed_load(ui.key_level), relaxed_load(ui.out_level), relaxed_load(ui.gain),
             ui.source_level };
  }
  ui.feed_block_ns = 0; // stopped: the next block starts afresh
  return SILENCE;
}

// The latest values of the meter ports, while they are live: when the host forwards the block
// counter, while it moves, and silence once it stands still, as for a stopped own instance;
// else while one of them came recently enough (an event stamped just after this step's clock
// reading counts as recent too). A host that sends no meter port at all leaves the file.
bool port_meters(const UiState& ui, int64_t now_ns, MeterSnapshot* snap) noexcept
{
  const int64_t at = relaxed_load(ui.port_meters_ns);
  if (at == 0) {
    return false;
  }
  switch (block_counter_state(ui.port_blocks, now_ns, PORT_EVENTS_FRESH_NS)) {
    case EffectRuns::no:
      *snap = SILENCE;
      return true;
    case EffectRuns::unknown:
      if (now_ns - at > PORT_EVENTS_FRESH_NS) {
        return false;
      }
      break;
    case EffectRuns::yes:
      break; // values that stay the same may not come again: the latest stand
  }
  *snap = { relaxed_load(ui.port_meters.key_level), relaxed_load(ui.port_meters.out_level),
            relaxed_load(ui.port_meters.gain), relaxed_load(ui.port_meters.source_level) };
  return true;
}

} // namespace

void meter_step(UiState& ui, int64_t now_ns, const char* path) noexcept
{
  // With the own instance at hand neither the ports nor the shared file are looked at: the file
  // holds whichever instance on the machine wrote last.
  MeterSnapshot snap{};
  if (ui.meter_feed.read != nullptr) {
    snap = instance_meters(ui, now_ns);
  } else if (!port_meters(ui, now_ns, &snap) && !read_meter_file(path, &snap)) {
    return;
  }

  // Stored as they stand; readers clamp for display. Only this step writes these four.
  relaxed_store(ui.key_level, snap.key_level);
  relaxed_store(ui.out_level, snap.out_level);
  relaxed_store(ui.gain, snap.gain);
  ui.source_level = snap.source_level;
  history_push(ui, snap.key_level, gain_reduction_db(snap.gain), snap.source_level, snap.out_level);
}

} // namespace kelvorande
