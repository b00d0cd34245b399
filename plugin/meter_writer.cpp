// SPDX-License-Identifier: ISC
#include "meter_writer.hpp"

#include <csignal>
#include <sched.h>

namespace kelvorande::ducker {

bool MeterWriter::start() noexcept
{
  if (running_) {
    return true;
  }
  stopping_ = false;
  file_.open(path_); // if it cannot be had now, the thread tries again at every check
  // Deaf to signals: the host's handlers stay on its own threads.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  running_ = pthread_create(&thread_, nullptr, thread_main, this) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!running_) {
    file_.close();
    return false;
  }
  pthread_setname_np(thread_, "ducker meters");
  return true;
}

void MeterWriter::stop() noexcept
{
  if (!running_) {
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  pthread_join(thread_, nullptr);
  running_ = false;
  write_newest(false); // the last block before the stop, too
  file_.close();
}

void* MeterWriter::thread_main(void* self_pointer) noexcept
{
  // An ordinary thread, even when started from one of the host's real-time threads (where
  // that cannot be done, it still only writes a file and sleeps).
  const sched_param normal{};
  pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
  auto&                        self  = *static_cast<MeterWriter*>(self_pointer);
  int                          wakes = 0;
  std::unique_lock<std::mutex> lock(self.mutex_);
  while (!self.stopping_) {
    self.wake_.wait_for(lock, self.period_);
    if (self.stopping_) {
      break;
    }
    lock.unlock(); // stop() may come in while the file is written
    wakes = (wakes + 1) % WAKES_PER_CHECK;
    self.write_newest(wakes == 0);
    lock.lock();
  }
  return nullptr;
}

void MeterWriter::write_newest(bool check_path) noexcept
{
  if (slot_.take_newer(&written_, &newest_)) {
    pending_ = true;
  }
  if (check_path && file_.follow_path()) {
    pending_ = true; // a fresh file: the meters go in at once
  }
  // A failed write (a full /dev/shm, say) is tried again at the next wake.
  if (pending_ && file_.write(newest_)) {
    pending_ = false;
  }
}

namespace {

std::mutex users_mutex;
int        users = 0; // instances holding the process's writer, under users_mutex

MeterWriter& process_writer() noexcept
{
  static MeterWriter writer;
  return writer;
}

} // namespace

bool SharedMeterFile::open() noexcept
{
  if (writer_ != nullptr) {
    return true;
  }
  const std::lock_guard<std::mutex> lock(users_mutex);
  MeterWriter&                      writer = process_writer();
  if (users == 0 && !writer.start()) {
    return false;
  }
  ++users;
  writer_ = &writer;
  return true;
}

void SharedMeterFile::close() noexcept
{
  if (writer_ == nullptr) {
    return;
  }
  const std::lock_guard<std::mutex> lock(users_mutex);
  if (--users == 0) {
    writer_->stop();
  }
  writer_ = nullptr;
}

} // namespace kelvorande::ducker
