// SPDX-License-Identifier: ISC
// A UI's meters and cycles from a test's side: the snapshot file it reads the meters from, the
// history samples it has taken and the frames it has presented, one each a full cycle, when the
// latest full cycle began, and the host's idle call that makes one.
#pragma once

#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meter_snapshot.hpp"

#include <cstdint>

namespace kelvorande::test {

// Puts `snap` in the meter file (a test failure if it cannot); every meter step then succeeds.
void write_meter_file(const MeterSnapshot& snap);

// How many samples the UI's history holds, read under its lock: its thread and the host's idle
// calls both run cycles.
int history_samples(UiInstance& inst);

// The frames the UI has presented, and when its latest full cycle began (monotonic_ns), read
// under its lock.
int64_t frames_presented(UiInstance& inst);
int64_t latest_full_cycle(UiInstance& inst);

// Calls the host's idle until a full cycle (a meter step and a frame) of either thread has begun
// since this call: idle calls that come too soon after the latest only drain events.
void idle_full_cycle(const HostedUi& ui);

} // namespace kelvorande::test
