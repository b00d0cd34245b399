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
  // Copies into `out`, in MeterSnapshot order, the highest key, output and source peaks and the
  // lowest gain of all the blocks that `instance` (the effect's LV2_Handle) processed since the
  // previous read, so that no block's peak is lost between two reads. Returns 1 on success; 0,
  // with `out` untouched, when the instance is null or has processed no block since the
  // previous read (or, for a moment, is adding one: it comes with the next read). One reader
  // per instance, its UI, on any thread, at any time while the instance lives, concurrently
  // with its run(); never blocks, never allocates.
  int (*read)(void* instance, MeterSnapshot* out);
};

} // namespace kelvorande
