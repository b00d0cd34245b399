// SPDX-License-Identifier: ISC
// A UI's meters from a test's side: the snapshot file it reads them from, and the history samples
// it has taken, one a cycle.
#pragma once

#include "host/instance.hpp"
#include "meter_snapshot.hpp"

namespace kelvorande::test {

// Puts `snap` in the meter file (a test failure if it cannot); every meter step then succeeds.
void write_meter_file(const MeterSnapshot& snap);

// How many samples the UI's history holds, read under its lock: its thread and the host's idle
// calls both run cycles.
int history_samples(UiInstance& inst);

} // namespace kelvorande::test
