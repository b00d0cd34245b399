// SPDX-License-Identifier: ISC
// fill_span writes long runs a cache line at a time around the cache, with ordinary stores for the
// partial lines at either end: every start within a line and every length around the points where
// it changes course must set exactly the run, and nothing beside it.
#include "raster/pixels.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kelvorande;

TEST(FillSpan, SetsExactlyTheRunFromEveryStartWithinALine)
{
  constexpr uint32_t BEFORE = 0x00111111u, VALUE = 0x00abcdefu;
  constexpr int      LINE      = 16; // pixels in a cache line
  const int          lengths[] = { 0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 81, 127, 128, 300, 1801 };
  // Room for a line's worth of offsets, the longest run and a guard line on either side.
  std::vector<uint32_t> memory(4 * LINE + 1801 + 4 * LINE);
  const auto            at      = reinterpret_cast<uintptr_t>(memory.data());
  uint32_t*             aligned = memory.data() + ((64 - at % 64) % 64) / sizeof(uint32_t) + LINE;

  for (int offset = 0; offset < LINE; ++offset) {
    for (const int n : lengths) {
      std::fill(memory.begin(), memory.end(), BEFORE);
      uint32_t* run = aligned + offset;
      fill_span(run, n, VALUE);
      for (size_t i = 0; i < memory.size(); ++i) {
        const ptrdiff_t k      = static_cast<ptrdiff_t>(i) - (run - memory.data());
        const bool      inside = k >= 0 && k < n;
        ASSERT_EQ(memory[i], inside ? VALUE : BEFORE)
          << "offset " << offset << ", length " << n << ", pixel " << k;
      }
    }
  }
}
