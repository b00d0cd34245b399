// SPDX-License-Identifier: ISC
#include "meter_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorande::ducker {

MeterFile::~MeterFile()
{
  close();
}

bool MeterFile::open(const char* path) noexcept
{
  close();
  // /dev/shm is world-writable: refuse a symbolic link planted there, and anything but a
  // regular file of our own (a FIFO or a device would not map as a plain 16-byte record).
  const int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  struct stat st{};
  void*       map = MAP_FAILED;
  // Only a file that no one else can write: another user able to truncate the mapped file would
  // make the next store fault (SIGBUS) and take the host down.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
      (st.st_size >= static_cast<off_t>(sizeof(MeterSnapshot)) ||
       ftruncate(fd, sizeof(MeterSnapshot)) == 0)) {
    map = mmap(nullptr, sizeof(MeterSnapshot), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  ::close(fd); // the mapping keeps the file
  if (map == MAP_FAILED) {
    return false;
  }
  snapshot_ = static_cast<MeterSnapshot*>(map);
  return true;
}

void MeterFile::close() noexcept
{
  if (snapshot_ != nullptr) {
    munmap(snapshot_, sizeof(MeterSnapshot));
    snapshot_ = nullptr;
  }
}

void MeterFile::publish(const MeterSnapshot& snapshot) noexcept
{
  if (snapshot_ != nullptr) {
    *snapshot_ = snapshot;
  }
}

} // namespace kelvorande::ducker
