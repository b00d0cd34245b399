// SPDX-License-Identifier: ISC
// What a process holds that a released UI must give back: descriptors (X connections among them,
// as sockets), threads, and the top-level windows on the X server.
#pragma once

#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <ostream>

namespace kelvorande::test {

struct Census {
  int descriptors = 0; // entries of /proc/self/fd
  int sockets     = 0; // of which sockets: one per open X connection
  int threads     = 0; // entries of /proc/self/task
  int windows     = 0; // children of the root window, as the server sees them

  bool operator==(const Census&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Census& c);

// `observer` is the test's own connection, which asks the server about the root's children.
Census take_census(Display* observer);

// The census once it matches `expected`, or the last one after about two seconds: a joined
// thread may linger in /proc for a moment after pthread_join returns.
Census settled_census(Display* observer, const Census& expected);

// Runs LeakSanitizer now, where the build has it (it prints what it finds); false without it.
bool leaks_now();

} // namespace kelvorande::test
