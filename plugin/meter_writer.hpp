// SPDX-License-Identifier: ISC
// The thread that keeps the meter file up to date, and the process's one such writer that every
// instance of the effect shares.
#pragma once

#include "meter_file.hpp"
#include "meter_slot.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>

namespace kelvorande::ducker {

// Audio threads store the held meters into the slot; a thread of its own wakes every `period`
// and, when a newer snapshot is there, writes it to the file. Every tenth wake it checks that the
// path still names its file, so a removed or replaced file gets a fresh one with the meters.
// A write follows a block within one period.
class MeterWriter {
public:
  static constexpr std::chrono::milliseconds PERIOD{ 5 };
  static constexpr int                       WAKES_PER_CHECK = 10;

  explicit MeterWriter(const char*               path   = METER_FILE_PATH,
                       std::chrono::milliseconds period = PERIOD)
    : path_(path)
    , period_(period)
  {
  }
  ~MeterWriter() { stop(); }
  MeterWriter(const MeterWriter&)            = delete;
  MeterWriter& operator=(const MeterWriter&) = delete;

  // Not the audio thread. Opens the file (where it can: if not, the thread keeps trying) and
  // starts the thread; false, with no thread, if it cannot be started.
  bool start() noexcept;
  // Writes the newest snapshot if it is not in the file yet and joins the thread. Returns at once
  // when not started.
  void stop() noexcept;

  // Any audio thread: stores only.
  void publish(const MeterSnapshot& snapshot) noexcept { slot_.store(snapshot); }

private:
  static void* thread_main(void* self) noexcept;
  void         write_newest(bool check_path) noexcept;

  const char*                     path_;
  const std::chrono::milliseconds period_;
  MeterSlot                       slot_;
  MeterFile                       file_;         // the thread's, once started
  uint32_t                        written_  = 0; // the slot's sequence of the newest taken
  MeterSnapshot                   newest_   = {};
  bool                            pending_  = false; // newest_ is not in the file yet
  bool                            running_  = false;
  bool                            stopping_ = false; // under mutex_
  pthread_t                       thread_{};
  std::mutex                      mutex_;
  std::condition_variable         wake_;
};

// Each instance holds one: the first to open starts the process's writer, the last to close
// stops and joins it, so no thread of the module outlives its last instance (a host may unload
// the module right after). Without a writer the instance simply publishes nowhere.
class SharedMeterFile {
public:
  SharedMeterFile() = default;
  ~SharedMeterFile() { close(); }
  SharedMeterFile(const SharedMeterFile&)            = delete;
  SharedMeterFile& operator=(const SharedMeterFile&) = delete;

  // Instantiation and cleanup; any thread, one instance's calls at a time.
  bool open() noexcept;
  void close() noexcept;

  // Audio thread.
  void publish(const MeterSnapshot& snapshot) noexcept
  {
    if (writer_ != nullptr) {
      writer_->publish(snapshot);
    }
  }

private:
  MeterWriter* writer_ = nullptr;
};

} // namespace kelvorande::ducker
