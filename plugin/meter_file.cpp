// SPDX-License-Identifier: ISC
#include "meter_file.hpp"

#include <fcntl.h>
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
  path_ = path;
  // /dev/shm is world-writable: refuse a symbolic link planted there, and anything but a
  // regular file of our own. Non-blocking, so that a FIFO at the path cannot hold the open.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  struct stat st{};
  // Only a file that no one else can write: meters of ours in another user's file, or in one
  // that everyone may rewrite, would be worth nothing to the UI.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
      (st.st_size >= static_cast<off_t>(sizeof(MeterSnapshot)) ||
       ftruncate(fd, sizeof(MeterSnapshot)) == 0)) {
    fd_ = fd;
    return true;
  }
  ::close(fd);
  return false;
}

void MeterFile::close() noexcept
{
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool MeterFile::write(const MeterSnapshot& snapshot) noexcept
{
  // Offset 0 whatever the file's size: a truncated file grows back to the record, a longer one
  // keeps its tail.
  return fd_ >= 0 &&
         pwrite(fd_, &snapshot, sizeof snapshot, 0) == static_cast<ssize_t>(sizeof snapshot);
}

bool MeterFile::follow_path() noexcept
{
  if (path_ == nullptr) {
    return false;
  }
  struct stat named{}, held{};
  // lstat: a symbolic link put in the file's place is not the file.
  if (fd_ >= 0 && lstat(path_, &named) == 0 && fstat(fd_, &held) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
    return false;
  }
  return open(path_);
}

} // namespace kelvorande::ducker
