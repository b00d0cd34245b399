// SPDX-License-Identifier: ISC
// Tests the lock-free hand-over of the meters from the audio thread to the instance's UI: a read
// gets nothing before the first block and nothing when no block came since the previous read;
// otherwise the highest peaks and the lowest gain of every block since then, so that however the
// two threads interleave, each block reaches exactly one read.
#include "published_meters.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using kelvorande::MeterSnapshot;
using kelvorande::ducker::PublishedMeters;

TEST(PublishedMeters, EachReadGetsTheBlocksSinceThePreviousOne)
{
  PublishedMeters     meters;
  MeterSnapshot       got{ -1, -1, -1, -1 };
  const MeterSnapshot untouched = got;
  EXPECT_FALSE(meters.read(&got)) << "before the first block";
  EXPECT_EQ(got.gain, untouched.gain);

  meters.publish({ 0.8f, 0.1f, 0.75f, 0.3f });
  meters.publish({ 0.5f, 0.2f, 0.25f, 0.1f }); // lower key and source, higher out, lower gain
  meters.publish({ 0.1f, 0.1f, 0.5f, 0.2f });
  ASSERT_TRUE(meters.read(&got));
  EXPECT_EQ(got.key_level, 0.8f);
  EXPECT_EQ(got.out_level, 0.2f);
  EXPECT_EQ(got.gain, 0.25f);
  EXPECT_EQ(got.source_level, 0.3f);

  got = untouched;
  EXPECT_FALSE(meters.read(&got)) << "no block since the previous read";
  EXPECT_EQ(got.gain, untouched.gain);

  meters.publish({ 0.05f, 0.0f, 1.0f, 0.0f });
  ASSERT_TRUE(meters.read(&got));
  EXPECT_EQ(got.key_level, 0.05f) << "only the new block";
  EXPECT_EQ(got.gain, 1.0f);
}

// Block n publishes n in every value: a read's highest peak is then the newest block it covers
// and its lowest gain the oldest. Each read must start right after the previous one's newest
// block, and the last read end at the last block: none lost, none counted twice. The writer goes
// on until the reader has made a thousand reads.
TEST(PublishedMeters, EveryBlockReachesExactlyOneReadHoweverTheThreadsInterleave)
{
  constexpr int     MAX_BLOCKS = 1 << 24; // floats hold every count up to here exactly
  constexpr long    READS      = 1000;
  PublishedMeters   meters;
  std::atomic<bool> enough{ false };
  std::atomic<int>  blocks{ 0 };
  std::thread       audio([&] {
    int n = 1;
    for (; n < MAX_BLOCKS - 1 && !enough.load(std::memory_order_relaxed); ++n) {
      const auto f = static_cast<float>(n);
      meters.publish({ f, f, f, f });
      // The audio thread publishes once a block, not back to back: without a pause between
      // blocks a busy machine can keep the slot in the writer's hands for most of the run.
      std::this_thread::yield();
    }
    blocks.store(n - 1);
  });
  long              reads = 0, gaps = 0, mixed = 0;
  float             newest = 0;
  auto              take   = [&] {
    MeterSnapshot s{};
    if (!meters.read(&s)) {
      return;
    }
    ++reads;
    gaps += s.gain != newest + 1;
    mixed += s.out_level != s.key_level || s.source_level != s.key_level || s.gain > s.key_level;
    newest = s.key_level;
  };
  while (reads < READS && newest < static_cast<float>(MAX_BLOCKS - 2)) {
    take();
  }
  enough.store(true);
  audio.join();
  take();
  // A block that met the read of the slot waits for the next block: one more brings it.
  const auto last = static_cast<float>(blocks.load() + 1);
  meters.publish({ last, last, last, last });
  take();
  EXPECT_EQ(gaps, 0) << "of " << reads << " reads";
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(newest, last);
  EXPECT_GE(reads, READS);
}
