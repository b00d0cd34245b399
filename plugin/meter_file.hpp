// SPDX-License-Identifier: ISC
// The effect's side of the meter snapshot file that the UI reads once per frame.
#pragma once

#include "meter_snapshot.hpp"

namespace kelvorande::ducker {

// A shared mapping of the file's first 16 bytes. Opened once, outside the audio thread; after
// that, publishing is four stores into memory. Without the file the effect simply has no meters
// outside the host. The file is never deleted: a UI or another instance may be using it.
class MeterFile {
public:
  MeterFile() = default;
  ~MeterFile();
  MeterFile(const MeterFile&)            = delete;
  MeterFile& operator=(const MeterFile&) = delete;

  // Creates the file if missing (mode 0644), never through a symbolic link, accepts only a
  // regular file, grows it to 16 bytes if shorter and maps it. False if any step fails.
  bool open(const char* path = METER_FILE_PATH) noexcept;
  void close() noexcept;
  bool is_open() const noexcept { return snapshot_ != nullptr; }

  // Audio thread: no system call, nothing but stores. Does nothing when not open.
  void publish(const MeterSnapshot& snapshot) noexcept;

private:
  MeterSnapshot* snapshot_ = nullptr;
};

} // namespace kelvorande::ducker
