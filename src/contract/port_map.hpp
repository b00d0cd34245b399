// SPDX-License-Identifier: ISC
// The effect's port map, the one both the effect and the UI build from; its Turtle description
// gives the same indices. The UI handles 6 to 13, 15 and 16. The host's bypass (14), the source's
// level (15) and the block counter (16) came last, so every earlier port kept its index.
#pragma once

#include <cstdint>

namespace kelvorande {

inline constexpr const char* DUCKER_URI = "urn:kelvorande-lv2:ducker";

enum Port : uint32_t {
  PORT_SOURCE_L     = 0,
  PORT_SOURCE_R     = 1,
  PORT_KEY_L        = 2,
  PORT_KEY_R        = 3,
  PORT_OUT_L        = 4,
  PORT_OUT_R        = 5,
  PORT_THRESHOLD    = 6,
  PORT_AMOUNT       = 7,
  PORT_ATTACK       = 8,
  PORT_RELEASE      = 9,
  PORT_KEYPASS      = 10,
  PORT_KEY_LEVEL    = 11,
  PORT_OUT_LEVEL    = 12,
  PORT_GAIN         = 13,
  PORT_ENABLED      = 14,
  PORT_SOURCE_LEVEL = 15,
  PORT_BLOCKS       = 16, // the effect's run() calls: the meter ports are live while it moves
  PORT_COUNT        = 17,
};

} // namespace kelvorande
