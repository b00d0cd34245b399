// SPDX-License-Identifier: ISC
// Tests the ring through which run() hands the mixer strip's steps to render(): the reader gets
// every new step once, in order, and only the newest when it fell behind; read while the writer
// laps it, it never gets a step mixed from two nor one out of order.
#include "strip_history.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using kelvorande::ducker::StripRing;
using kelvorande::ducker::StripStep;

namespace {

// Step n is (n, n + 0.5): exact in a float far beyond the counts used here.
StripStep step(uint32_t n)
{
  return { static_cast<float>(n), static_cast<float>(n) + 0.5f };
}

// Step n split into two floats, each exact: a step mixed from two steps' values joins to a number
// out of the sequence.
StripStep split(uint32_t n)
{
  return { static_cast<float>(n & 0xffffu), static_cast<float>(n >> 16) };
}

uint64_t joined(StripStep s)
{
  return static_cast<uint64_t>(s.key) << 16 | static_cast<uint64_t>(s.gain);
}

} // namespace

TEST(StripRing, TakesEachNewStepOnceAndTheNewestWhenBehind)
{
  auto           ring  = std::make_unique<StripRing>();
  uint64_t       taken = 0;
  StripStep      out[StripRing::CAPACITY];
  uint32_t       pushed = 0;
  const uint32_t max    = 240;
  struct Row {
    uint32_t push;  // steps pushed before the take
    uint32_t first; // the first step it gets
    uint32_t count;
  };
  const Row rows[] = {
    { 0, 0, 0 },         // nothing yet
    { 10, 0, 10 },       // the first ten
    { 5, 10, 5 },        // only the new ones
    { 0, 15, 0 },        // nothing new
    { 300, 75, 240 },    // behind: the newest `max`
    { 1000, 1075, 240 }, // lapped: the newest still
    { 240, 1315, 240 },  // exactly `max`
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "after " << r.push << " more");
    for (uint32_t i = 0; i < r.push; ++i) {
      ring->push(step(pushed++));
    }
    ASSERT_EQ(ring->take(&taken, out, max), r.count);
    EXPECT_EQ(taken, pushed);
    for (uint32_t i = 0; i < r.count; ++i) {
      ASSERT_EQ(out[i].gain, step(r.first + i).gain) << i;
      ASSERT_EQ(out[i].key, step(r.first + i).key) << i;
    }
  }
}

// The reader takes a whole ring's worth each time while the writer pushes as fast as it can, so
// the writer overwrites the oldest steps of many takes while they are copied.
TEST(StripRing, AReaderLappedWhileItCopiesDropsWhatWasOverwritten)
{
  constexpr long         TAKES = 20000;
  auto                   ring  = std::make_unique<StripRing>();
  std::atomic<bool>      stop{ false };
  std::thread            audio([&] {
    for (uint32_t n = 1; !stop.load(std::memory_order_relaxed); ++n) {
      ring->push(split(n));
    }
  });
  std::vector<StripStep> out(StripRing::CAPACITY);
  uint64_t               taken = 0;
  long                   takes = 0, broken = 0, short_takes = 0;
  uint64_t               last = 0;
  while (takes < TAKES) {
    const uint32_t n = ring->take(&taken, out.data(), StripRing::CAPACITY);
    takes += n > 0;
    short_takes += n > 0 && n < StripRing::CAPACITY;
    for (uint32_t i = 0; i < n; ++i) {
      const uint64_t number = joined(out[i]);
      broken += number <= last || (i > 0 && number != last + 1);
      last = number;
    }
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(broken, 0) << "steps mixed from two or out of order, in " << takes << " takes";
  RecordProperty("takes_that_dropped_overwritten_steps", std::to_string(short_takes));
}
