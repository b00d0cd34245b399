// SPDX-License-Identifier: ISC
#include "census.hpp"

#include <chrono>
#include <dirent.h>
#include <string>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#  define KELVORANDE_HAS_LSAN 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
// Nested rather than joined with && above, since a preprocessor without __has_feature could not
// parse the call even where the left side is false.
#    define KELVORANDE_HAS_LSAN 1
#  endif
#endif
#ifdef KELVORANDE_HAS_LSAN
#  include <sanitizer/lsan_interface.h>
#endif

namespace kelvorande::test {
namespace {

// Entries of a /proc directory, without "." and "..". With `sockets`, also how many of the
// entries are links to sockets.
int count_entries(const char* dir, int* sockets = nullptr)
{
  int  n = 0;
  DIR* d = opendir(dir);
  if (d == nullptr) {
    // -1 cannot be mistaken for an empty directory, and *sockets is left as it was.
    return -1;
  }
  const int own = dirfd(d); // the listing's own descriptor does not count
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name == std::to_string(own)) {
      continue;
    }
    ++n;
    if (sockets != nullptr) {
      char       target[64] = {};
      const auto path       = std::string(dir) + "/" + name;
      // readlink adds no terminator; the zeroed buffer and the byte held back supply it. A longer
      // target is cut short, which does no harm as only its start is compared.
      if (readlink(path.c_str(), target, sizeof target - 1) > 0 &&
          std::string(target).rfind("socket:", 0) == 0) {
        // Adds to the caller's count without resetting it, so it has to start at zero, as a fresh
        // Census does.
        ++*sockets;
      }
    }
  }
  closedir(d);
  return n;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Census& c)
{
  return out << c.descriptors << " descriptors (" << c.sockets << " sockets), " << c.threads
             << " threads, " << c.windows << " top-level windows";
}

Census take_census(Display* observer)
{
  Census c;
  c.descriptors     = count_entries("/proc/self/fd", &c.sockets);
  c.threads         = count_entries("/proc/self/task");
  Window       root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  // Zero means the query failed, and windows then stays 0.
  if (XQueryTree(observer, DefaultRootWindow(observer), &root, &parent, &children, &n) != 0) {
    c.windows = static_cast<int>(n);
  }
  // Xlib allocates the list of children and the caller frees it; only its length is needed here.
  if (children != nullptr) {
    XFree(children);
  }
  return c;
}

Census settled_census(Display* observer, const Census& expected)
{
  Census c = take_census(observer);
  // Equality covers all four counts, so one that still differs keeps the loop waiting. A census
  // that matches at once returns without a sleep.
  for (int i = 0; i < 200 && !(c == expected); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    c = take_census(observer);
  }
  return c;
}

bool leaks_now()
{
#ifdef KELVORANDE_HAS_LSAN
  // The recoverable check reports leaks without ending the process, so the test can carry on and
  // fail by itself.
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

} // namespace kelvorande::test
