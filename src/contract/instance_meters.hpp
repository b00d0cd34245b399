// SPDX-License-Identifier: ISC
// The meters of one effect instance, offered by the effect through its descriptor's
// extension_data to a UI in the same process (instance-access + data-access), so that each UI
// shows its own instance's meters and not whichever instance last wrote the shared file.
// Shared by both sides: the effect implements it, the UI looks it up.
#pragma once

#include "meter_snapshot.hpp"

namespace kelvorande {

inline constexpr const char* INSTANCE_METERS_URI = "urn:kelvorande-lv2:ducker#instanceMeters";

// A plain C-layout record with one function pointer; the effect's module owns it and it lives
// as long as the module stays loaded.
struct InstanceMetersInterface {
  // Copies the four values of one and the same processed block of `instance` (the effect's
  // LV2_Handle) into `out`, in MeterSnapshot order. Returns 1 on success; 0, with `out`
  // untouched, when the instance is null, has not processed a block yet, or is being written
  // at that very moment. Any thread, at any time while the instance lives, concurrently with
  // its run(); never blocks, never allocates.
  int (*read)(void* instance, MeterSnapshot* out);
};

} // namespace kelvorande
