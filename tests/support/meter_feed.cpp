// SPDX-License-Identifier: ISC
#include "meter_feed.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <pthread.h>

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

} // namespace kelvorande::test
