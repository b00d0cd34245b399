// SPDX-License-Identifier: ISC
// The effect's side of the meter snapshot file that the UI reads once per frame.
#pragma once

#include "meter_snapshot.hpp"

namespace kelvorande::ducker {

// A descriptor on the file, written with one pwrite of the 16-byte record at its start. Used by
// the meter writer (meter_writer.hpp), never by the audio thread: whatever another process does
// to the file (truncate it, grow it, remove or replace it) can at worst make a write fail, never
// fault. The file is never deleted: a UI or another instance may be using it.
class MeterFile {
public:
  MeterFile() = default;
  ~MeterFile();
  MeterFile(const MeterFile&)            = delete;
  MeterFile& operator=(const MeterFile&) = delete;

  // Creates the file if missing (mode 0644), never through a symbolic link, accepts only a
  // regular file of our own that no one else can write, and grows it to 16 bytes if shorter.
  // False, and closed, if any step fails. `path` must outlive the object.
  bool open(const char* path = METER_FILE_PATH) noexcept;
  void close() noexcept;
  bool is_open() const noexcept { return fd_ >= 0; }

  // The record at offset 0, in one write. False if it did not go through whole (or not open).
  bool write(const MeterSnapshot& snapshot) noexcept;

  // Whether the path still names the open file. If it does not (removed, replaced, or never
  // opened), opens what it names now as open() does, creating a fresh file where there is none,
  // and is true when that succeeded: the caller writes the record into the new file.
  bool follow_path() noexcept;

private:
  const char* path_ = nullptr;
  int         fd_   = -1;
};

} // namespace kelvorande::ducker
