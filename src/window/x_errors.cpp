// SPDX-License-Identifier: ISC
#include "window/x_errors.hpp"

#include <pthread.h>

namespace kelvorande {
namespace {

constexpr int MAX_DISPLAYS = 256;

// A plain pthread mutex: its lock reports failure by value and never throws, which the noexcept
// entry points and the Xlib callback need (std::mutex::lock may throw).
pthread_mutex_t registry_mutex = PTHREAD_MUTEX_INITIALIZER;
Display*        displays[MAX_DISPLAYS];
int             display_count = 0;
XErrorHandler   previous      = nullptr;

class RegistryLock {
public:
  RegistryLock() noexcept { pthread_mutex_lock(&registry_mutex); }
  ~RegistryLock() { pthread_mutex_unlock(&registry_mutex); }
  RegistryLock(const RegistryLock&)            = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;
};

bool owned(Display* display)
{
  for (int i = 0; i < display_count; ++i) {
    if (displays[i] == display) {
      return true;
    }
  }
  return false;
}

// Called by Xlib on whichever thread received the error.
int on_x_error(Display* display, XErrorEvent* event) noexcept
{
  XErrorHandler chain = nullptr;
  {
    const RegistryLock guard;
    if (owned(display)) {
      return 0; // our own request failed: the step is skipped, the host lives on
    }
    chain = previous;
  }
  return chain != nullptr ? chain(display, event) : 0;
}

} // namespace

bool adopt_display_errors(Display* display) noexcept
{
  const RegistryLock guard;
  if (display_count == MAX_DISPLAYS) {
    return false;
  }
  if (display_count == 0) {
    previous = XSetErrorHandler(on_x_error);
  }
  displays[display_count++] = display;
  return true;
}

void release_display_errors(Display* display) noexcept
{
  const RegistryLock guard;
  bool               removed = false;
  for (int i = 0; i < display_count && !removed; ++i) {
    if (displays[i] == display) {
      displays[i] = displays[--display_count];
      removed     = true;
    }
  }
  if (removed && display_count == 0) {
    XErrorHandler current = XSetErrorHandler(previous);
    if (current != on_x_error) {
      XSetErrorHandler(current); // someone replaced ours meanwhile: theirs stays
    }
    previous = nullptr;
  }
}

} // namespace kelvorande
