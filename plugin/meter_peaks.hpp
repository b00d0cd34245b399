// SPDX-License-Identifier: ISC
// Several blocks' meters taken as one: the highest of each peak and the lowest gain, so that a
// reader who sees the result misses none of the blocks.
#pragma once

#include "meter_snapshot.hpp"

namespace kelvorande::ducker {

// Adds `block` to `into`. The effect's meters are never NaN; if one were, it would not win.
inline void merge_peaks(MeterSnapshot& into, const MeterSnapshot& block) noexcept
{
  into.key_level = block.key_level > into.key_level ? block.key_level : into.key_level;
  into.out_level = block.out_level > into.out_level ? block.out_level : into.out_level;
  into.gain      = block.gain < into.gain ? block.gain : into.gain;
  into.source_level =
    block.source_level > into.source_level ? block.source_level : into.source_level;
}

} // namespace kelvorande::ducker
