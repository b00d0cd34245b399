// SPDX-License-Identifier: ISC
// Where the meter step takes its snapshot from when the host lets the UI reach its own effect
// instance: that instance's meters, instead of the file that every instance on the machine writes.
#pragma once

#include "meter_snapshot.hpp"

namespace kelvorande {

// Both null: no feed, the meter step reads the file. Set, both are: a function comes only with
// its instance, and the cleanup drops the two together. The pointers are the host's and the
// effect's; they are valid from instantiation until the UI's cleanup (hosts release the UI
// before its effect instance). `read` gives non-zero when it stored the instance's latest
// snapshot into `out`, 0 when it has none now.
struct InstanceFeed {
  int (*read)(void* instance, MeterSnapshot* out);
  void* instance;
};

} // namespace kelvorande
