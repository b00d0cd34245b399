// SPDX-License-Identifier: ISC
#include "private_shm_mount.hpp"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace kelvorande {

bool enter_private_shm(std::string* why)
{
  static int         state = 0; // 0 not tried, 1 done, -1 failed
  static std::string reason;
  if (state == 0) {
    state = -1;
    // Root only, and alike for every caller (the tests, their scripts through with_private_shm,
    // the idle benchmark): a user namespace would let anyone in, but in one some X tests fail.
    if (unshare(CLONE_NEWNS) != 0) {
      reason = std::string("unshare(CLONE_NEWNS), which needs root: ") + std::strerror(errno);
    } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason = std::string("making / private: ") + std::strerror(errno);
    } else if (mount("tmpfs", "/dev/shm", "tmpfs", 0, "mode=1777") != 0) {
      reason = std::string("tmpfs on /dev/shm: ") + std::strerror(errno);
    } else {
      state = 1;
    }
  }
  *why = reason;
  return state == 1;
}

} // namespace kelvorande
