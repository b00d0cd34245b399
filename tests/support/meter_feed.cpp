// SPDX-License-Identifier: ISC
#include "meter_feed.hpp"

#include "pacing/cycle_pacing.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelvorande::test {

// Writes and reads the meter file as raw MeterSnapshot bytes, and watches a UI's counters while
// tests drive it. Waits on the file poll read_meter_file and leave the verdict to a predicate. The
// instance getters hold inst.lock just for the copy, so the UI's own thread can run cycles between
// polls.
void write_meter_file(const MeterSnapshot& snap)
{
  FILE* f = std::fopen(METER_FILE_PATH, "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(&snap, sizeof snap, 1, f), 1u);
  std::fclose(f);
}

bool read_meter_file(MeterSnapshot* out, const char* path)
{
  struct stat st{};
  // lstat does not follow links, so a symbolic link is refused here along with a directory or
  // FIFO.
  if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
    return false;
  }
  const int fd = open(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    return false;
  }
  // A longer file passes, as only its first record is read; a short one fails and may leave out
  // partly filled.
  const bool whole = read(fd, out, sizeof *out) == static_cast<ssize_t>(sizeof *out);
  close(fd);
  return whole;
}

MeterSnapshot await_meter_file(const std::function<bool(const MeterSnapshot&)>& wanted,
                               const char*                                      path)
{
  const auto    until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  MeterSnapshot last{ -1, -1, -1, -1 };
  do {
    MeterSnapshot got{};
    if (read_meter_file(&got, path)) {
      last = got;
      if (wanted(got)) {
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < until);
  return last;
}

bool meter_file_comes_to_hold(const MeterSnapshot& expected, const char* path)
{
  auto same = [&](const MeterSnapshot& got) {
    return std::memcmp(&got, &expected, sizeof got) == 0;
  };
  // On a timeout the wait returns the last record read, not a match, so it is compared once more.
  return same(await_meter_file(same, path));
}

int history_samples(UiInstance& inst)
{
  pthread_mutex_lock(&inst.lock);
  const int n = inst.hist_count;
  pthread_mutex_unlock(&inst.lock);
  return n;
}

int64_t frames_presented(UiInstance& inst)
{
  pthread_mutex_lock(&inst.lock);
  const int64_t n = inst.frames_presented;
  pthread_mutex_unlock(&inst.lock);
  return n;
}

int64_t latest_full_cycle(UiInstance& inst)
{
  pthread_mutex_lock(&inst.lock);
  const int64_t t = inst.last_cycle_start_ns;
  pthread_mutex_unlock(&inst.lock);
  return t;
}

void idle_full_cycle(const HostedUi& ui)
{
  UiInstance&   inst  = *static_cast<UiInstance*>(ui.handle());
  // Taken before the first idle, so a cycle that began earlier does not count.
  const int64_t after = monotonic_ns();
  for (;;) {
    ui.idle();
    if (latest_full_cycle(inst) >= after) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

} // namespace kelvorande::test
