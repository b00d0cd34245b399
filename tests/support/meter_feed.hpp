// SPDX-License-Identifier: ISC
// A UI's meters from a test's side: the snapshot file it reads them from, the history samples
// it has taken, one a full cycle, and the host's idle call that takes one.
#pragma once

#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meters/meter_snapshot.hpp"

namespace kelvorande::test {

// Puts `snap` in the meter file (a test failure if it cannot); every meter step then succeeds.
void write_meter_file(const MeterSnapshot& snap);

// How many samples the UI's history holds, read under its lock: its thread and the host's idle
// calls both run cycles.
int history_samples(UiInstance& inst);

// Calls the host's idle until a full cycle (a meter step and a frame) of either thread has begun
// since this call: idle calls that come too soon after the latest only drain events.
void idle_full_cycle(const HostedUi& ui);

} // namespace kelvorande::test
