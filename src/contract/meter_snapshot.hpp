// SPDX-License-Identifier: ISC
// The meter snapshot file that the effect keeps rewriting and the UI reads once per pump cycle:
// one record at the start of the file, no header, native byte order. Shared by both sides.
#pragma once

namespace kelvorande {

inline constexpr const char* METER_FILE_PATH = "/dev/shm/lv2-kelvorande-meters.dat";

struct MeterSnapshot {
  float key_level;
  float out_level;
  float gain;
  float source_level;
};
static_assert(sizeof(MeterSnapshot) == 16);

} // namespace kelvorande
