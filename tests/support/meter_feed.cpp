// SPDX-License-Identifier: ISC
#include "meter_feed.hpp"

#include "pacing/cycle_pacing.hpp"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace kelvorande::test {

void write_meter_file(const MeterSnapshot& snap)
{
  FILE* f = std::fopen(METER_FILE_PATH, "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(&snap, sizeof snap, 1, f), 1u);
  std::fclose(f);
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
