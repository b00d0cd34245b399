// SPDX-License-Identifier: ISC
// Tests the lock-free record through which the audio thread hands its latest meters to a UI
// thread: a reader gets nothing before the first block, and afterwards always the four values of
// one and the same block, never a mix of two, however the two threads interleave.
#include "published_meters.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using kelvorande::MeterSnapshot;
using kelvorande::ducker::PublishedMeters;

TEST(PublishedMeters, NothingBeforeTheFirstBlockThenTheLatest)
{
  PublishedMeters     meters;
  MeterSnapshot       got{ -1, -1, -1, -1 };
  const MeterSnapshot first{ 0.8f, 0.1f, 0.25f, 0.5f };
  EXPECT_FALSE(meters.read(&got));
  EXPECT_EQ(got.gain, -1.0f) << "untouched";
  meters.publish(first);
  meters.publish({ 0.5f, 0.2f, 0.75f, 0.3f });
  ASSERT_TRUE(meters.read(&got));
  EXPECT_EQ(got.key_level, 0.5f);
  EXPECT_EQ(got.out_level, 0.2f);
  EXPECT_EQ(got.gain, 0.75f);
  EXPECT_EQ(got.source_level, 0.3f);
}

// Block n publishes (n, n + 1, n + 2, n + 3): any mix of two blocks breaks that pattern, and
// readers never go back in time.
TEST(PublishedMeters, ReadersNeverSeeAMixOfTwoBlocks)
{
  constexpr int     BLOCKS = 400000;
  PublishedMeters   meters;
  std::atomic<bool> done{ false };
  meters.publish({ 0, 1, 2, 3 });
  std::thread audio([&] {
    for (int n = 1; n <= BLOCKS; ++n) {
      const auto f = static_cast<float>(n);
      meters.publish({ f, f + 1, f + 2, f + 3 });
    }
    done.store(true);
  });
  auto        reader = [&] {
    long  reads = 0, torn = 0, backwards = 0;
    float last = 0;
    while (!done.load() || reads == 0) {
      MeterSnapshot s{};
      if (!meters.read(&s)) {
        continue; // overlapped a publish every time: allowed, never a wrong value
      }
      ++reads;
      torn += s.out_level != s.key_level + 1 || s.gain != s.key_level + 2 ||
              s.source_level != s.key_level + 3;
      backwards += s.key_level < last;
      last = s.key_level;
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(backwards, 0);
  };
  std::thread ui(reader);
  reader();
  audio.join();
  ui.join();
}
