// SPDX-License-Identifier: ISC
#include "cpu_clock.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace kelvorande::bench {

int64_t thread_cpu_ns()
{
  // This clock counts only the thread that calls it, so a difference means something only between
  // two readings on the same thread.
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t process_cpu_ns()
{
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  // User and system time are summed in microseconds before scaling, so the result moves in steps
  // of 1000 ns: 1.5 s user and 0.25 s system give 1750000 * 1000 ns.
  return (static_cast<int64_t>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000 +
          r.ru_utime.tv_usec + r.ru_stime.tv_usec) *
         1000;
}

namespace {

// Reads to the end of the stream without asking for a size; a file that can't be opened gives an
// empty string, which the callers treat as no match or no time.
std::string read_text(const std::string& path)
{
  std::ifstream      in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// comm and ppid from /proc/<pid>/stat ("pid (comm) state ppid ...").
bool stat_of(pid_t pid, std::string* comm, pid_t* ppid)
{
  const std::string text  = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto        open  = text.find('(');
  // The last parenthesis ends the name, since a name may hold parentheses itself: "7 (a) b) S 1"
  // gives "a) b" and leaves " S 1" for sscanf.
  const auto        close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) {
    return false;
  }
  *comm = text.substr(open + 1, close - open - 1);
  char state;
  int  parent = 0;
  if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2) {
    return false;
  }
  *ppid = parent;
  return true;
}

bool names_display(pid_t pid, const std::string& display)
{
  std::string cmdline = read_text("/proc/" + std::to_string(pid) + "/cmdline");
  size_t      at      = 0;
  while (at < cmdline.size()) {
    const size_t end = cmdline.find('\0', at);
    // Compares whole NUL-separated arguments, so ":1" doesn't match ":10".
    if (cmdline.compare(at, end - at, display) == 0) {
      return true;
    }
    at = end == std::string::npos ? cmdline.size() : end + 1;
  }
  return false;
}

} // namespace

ServerClock::ServerClock(const std::string& display_name)
{
  DIR* proc = opendir("/proc");
  if (proc == nullptr) {
    return;
  }
  pid_t by_name = -1;
  while (dirent* e = readdir(proc)) {
    // Entries that don't start with a number, such as "self", give 0 and are skipped before their
    // stat is read.
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    std::string comm;
    pid_t       ppid = 0;
    if (pid <= 0 || !stat_of(pid, &comm, &ppid)) {
      continue;
    }
    // Our own child settles the search at once; a match by display is only kept as the fallback,
    // the last one found winning.
    if (comm == "Xvfb" && ppid == getpid()) {
      pid_ = pid;
      break;
    }
    if (comm.rfind("X", 0) == 0 && names_display(pid, display_name)) {
      by_name = pid;
    }
  }
  closedir(proc);
  if (pid_ <= 0) {
    pid_ = by_name;
  }
}

int64_t ServerClock::cpu_ns() const
{
  if (pid_ <= 0) {
    return -1;
  }
  // schedstat's first field is the thread's run time in nanoseconds: much finer than the clock
  // ticks of /proc/<pid>/stat.
  const std::string dir  = "/proc/" + std::to_string(pid_) + "/task";
  DIR*              task = opendir(dir.c_str());
  if (task == nullptr) {
    return -1;
  }
  int64_t total = 0;
  while (dirent* e = readdir(task)) {
    if (e->d_name[0] == '.') {
      continue;
    }
    const std::string text = read_text(dir + "/" + e->d_name + "/schedstat");
    // atoll stops at the space after the first field, and a thread that has ended since the
    // listing reads as empty text and adds 0.
    total += std::atoll(text.c_str());
  }
  closedir(task);
  return total;
}

} // namespace kelvorande::bench
