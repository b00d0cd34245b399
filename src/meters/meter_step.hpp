// Meter step: reads the snapshot file once per pump cycle and appends one history sample.
#pragma once

#include "host/instance.hpp"

namespace kelvorande {

inline constexpr const char* METER_FILE_PATH = "/dev/shm/lv2-kelvorande-meters.dat";

// The file's whole content: four native-order floats.
struct MeterSnapshot {
  float key_level;
  float out_level;
  float gain;
  float source_level;
};
static_assert(sizeof(MeterSnapshot) == 16);

// Inside a pump cycle, `lock` held. A failed read changes nothing.
void meter_step(UiInstance& ui, const char* path = METER_FILE_PATH) noexcept;

} // namespace kelvorande
