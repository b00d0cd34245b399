// SPDX-License-Identifier: ISC
// CPU time: the calling thread's own, the process's, and the X server's as the kernel accounts it.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace kelvorande::bench {

// CPU time of the calling thread, in nanoseconds.
int64_t thread_cpu_ns();

// CPU time of the whole process, all its threads, user and system, in nanoseconds.
int64_t process_cpu_ns();

// The X server's process, found through /proc: a child of ours called Xvfb, else a process whose
// command line names the display. Without one, cpu_ns() is -1.
class ServerClock {
public:
  explicit ServerClock(const std::string& display_name);
  bool    found() const { return pid_ > 0; }
  pid_t   pid() const { return pid_; }
  int64_t cpu_ns() const; // all its threads, user and system

private:
  pid_t pid_ = -1;
};

} // namespace kelvorande::bench
