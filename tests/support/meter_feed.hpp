// SPDX-License-Identifier: ISC
// A UI's meters and cycles from a test's side: the snapshot file it reads the meters from (and the
// effect's writer thread writes a few milliseconds after each block), the
// history samples it has taken and the frames it has presented, one each a full cycle, when the
// latest full cycle began, and the host's idle call that makes one.
#pragma once

#include "fake_host.hpp"
#include "host/instance.hpp"
#include "meter_snapshot.hpp"

#include <cstdint>
#include <functional>

namespace kelvorande::test {

// Puts `snap` in the meter file (a test failure if it cannot); every meter step then succeeds.
void write_meter_file(const MeterSnapshot& snap);

// The record at the start of the meter file, read as the UI reads it; false where there is no
// regular file of 16 bytes or more (a FIFO or a directory there does not block it).
bool read_meter_file(MeterSnapshot* out, const char* path = METER_FILE_PATH);

// Reads the meter file until it holds a record that `wanted` accepts, for two seconds at most,
// and returns the last one read ({-1, -1, -1, -1} if none).
MeterSnapshot await_meter_file(const std::function<bool(const MeterSnapshot&)>& wanted,
                               const char* path = METER_FILE_PATH);
// Whether the meter file comes to hold exactly `expected` within two seconds.
bool meter_file_comes_to_hold(const MeterSnapshot& expected, const char* path = METER_FILE_PATH);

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
