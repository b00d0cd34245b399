// SPDX-License-Identifier: ISC
// Tests the effect's side of the meter file: how it is created, sized and refused, that the UI's
// meter step reads exactly what the effect writes, that the audio threads' hand-over to the
// writer thread never gives it a mix of two blocks, that the writer keeps the file up to date
// whatever is done to it, and that the real file outlives the effect and its thread.
#include "meter_feed.hpp"
#include "meter_file.hpp"
#include "meter_slot.hpp"
#include "meter_writer.hpp"
#include "meters/meter_step.hpp"
#include "pacing/cycle_pacing.hpp"
#include "private_shm.hpp"
#include "state/ui_state.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using kelvorande::MeterSnapshot;
using kelvorande::ducker::MeterFile;
using kelvorande::ducker::MeterSlot;
using kelvorande::ducker::MeterWriter;
using kelvorande::ducker::SharedMeterFile;
using kelvorande::test::meter_file_comes_to_hold;

namespace {

class MeterFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char dir[] = "/tmp/kelvorande-meter-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_  = dir;
    path_ = dir_ + "/meters.dat";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void write_bytes(size_t n, char fill) const
  {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string bytes(n, fill);
    ASSERT_EQ(write(fd, bytes.data(), n), static_cast<ssize_t>(n));
    close(fd);
  }

  struct stat stat_path() const
  {
    struct stat st{};
    EXPECT_EQ(lstat(path_.c_str(), &st), 0);
    return st;
  }

  std::string dir_, path_;
};

} // namespace

TEST_F(MeterFileTest, CreatesAMissingFileOf16BytesWithMode0644)
{
  const mode_t old = umask(022);
  MeterFile    file;
  EXPECT_TRUE(file.open(path_.c_str()));
  umask(old);
  const struct stat st = stat_path();
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_size, 16);
}

TEST_F(MeterFileTest, GrowsAShortFileAndLeavesALongerOneAsItIs)
{
  write_bytes(5, 'x');
  {
    MeterFile file;
    EXPECT_TRUE(file.open(path_.c_str()));
    EXPECT_EQ(stat_path().st_size, 16);
  }
  write_bytes(40, 'y');
  MeterFile file;
  ASSERT_TRUE(file.open(path_.c_str()));
  ASSERT_TRUE(file.write({ 1, 2, 3, 4 }));
  EXPECT_EQ(stat_path().st_size, 40);
  char      tail[24];
  const int fd = ::open(path_.c_str(), O_RDONLY);
  ASSERT_EQ(pread(fd, tail, sizeof tail, 16), 24);
  close(fd);
  EXPECT_EQ(std::string(tail, sizeof tail), std::string(24, 'y'));
}

// The directory is world-writable: whatever someone else planted at the path is left alone and
// the effect runs without meters.
TEST_F(MeterFileTest, RefusesALinkAFifoAndADirectory)
{
  const std::string target = dir_ + "/target";
  ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
  MeterFile file;
  EXPECT_FALSE(file.open(path_.c_str()));
  EXPECT_NE(access(target.c_str(), F_OK), 0); // not created through the link
  EXPECT_FALSE(file.write({ 1, 2, 3, 4 }));   // harmless without a file
  ASSERT_EQ(unlink(path_.c_str()), 0);

  ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
  EXPECT_FALSE(file.open(path_.c_str()));
  ASSERT_EQ(unlink(path_.c_str()), 0);

  ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);
  EXPECT_FALSE(file.open(path_.c_str()));
  EXPECT_FALSE(file.is_open());

  EXPECT_FALSE(file.open((dir_ + "/missing/dir/meters.dat").c_str()));
}

// A file that someone else can write could be truncated under the mapping, and the next store
// would kill the host with SIGBUS: such a file is refused too.
TEST_F(MeterFileTest, RefusesAFileOthersCanWrite)
{
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  MeterFile file;
  EXPECT_FALSE(file.open(path_.c_str()));
  ASSERT_EQ(fchmod(fd, 0644), 0);
  EXPECT_TRUE(file.open(path_.c_str()));
  file.close();
  if (geteuid() == 0) {
    ASSERT_EQ(fchown(fd, 65534, 65534), 0); // another user's file, even one only they can write
    EXPECT_FALSE(file.open(path_.c_str()));
  }
  close(fd);
}

// Both sides agree on the record: the UI's meter step finds the four published values in its
// fields and history.
TEST_F(MeterFileTest, TheUiReadsWhatTheEffectPublishes)
{

  MeterFile file;
  ASSERT_TRUE(file.open(path_.c_str()));
  ASSERT_TRUE(file.write({ 0.5f, 0.25f, 0.125f, 0.75f }));

  auto ui = std::make_unique<kelvorande::UiState>();
  kelvorande::meter_step(*ui, kelvorande::monotonic_ns(), path_.c_str());
  EXPECT_EQ(ui->key_level, 0.5f);
  EXPECT_EQ(ui->out_level, 0.25f);
  EXPECT_EQ(ui->gain, 0.125f);
  EXPECT_EQ(ui->source_level, 0.75f);
  EXPECT_EQ(ui->hist_count, 1);

  ASSERT_TRUE(file.write({ 0.1f, 0.2f, 1.0f, 0.3f })); // a later record replaces the first
  kelvorande::meter_step(*ui, kelvorande::monotonic_ns(), path_.c_str());
  EXPECT_EQ(ui->key_level, 0.1f);
  EXPECT_EQ(ui->gain, 1.0f);
}

// Several audio threads store into the one slot while the writer thread takes from it: whatever
// it takes is one whole block (here four equal floats), each at most once, and the newest in the
// end.
TEST(MeterSlotTest, TheWriterTakesWholeBlocksOnlyAndTheNewestLast)
{
  MeterSlot     slot;
  MeterSnapshot got{};
  uint32_t      seen = 0;
  EXPECT_FALSE(slot.take_newer(&seen, &got)) << "nothing stored yet";

  std::atomic<int>         storing{ 2 };
  std::vector<std::thread> audio;
  for (int t = 1; t <= 2; ++t) {
    audio.emplace_back([&, t] {
      for (int k = 1; k <= 200000; ++k) {
        const float v = static_cast<float>(t * 1000000 + k);
        slot.store({ v, v, v, v });
        std::this_thread::yield(); // a block's work between two stores
      }
      --storing;
    });
  }
  long taken = 0, torn = 0;
  while (storing.load() > 0) {
    if (slot.take_newer(&seen, &got)) {
      ++taken;
      torn += got.out_level != got.key_level || got.gain != got.key_level ||
              got.source_level != got.key_level;
    }
  }
  for (auto& t : audio) {
    t.join();
  }
  EXPECT_GT(taken, 0);
  EXPECT_EQ(torn, 0) << "of " << taken;
  // The last store of all is one thread's last block; once taken, nothing is newer.
  slot.take_newer(&seen, &got);
  EXPECT_TRUE(got.key_level == 1200000.0f || got.key_level == 2200000.0f) << got.key_level;
  EXPECT_FALSE(slot.take_newer(&seen, &got));
  slot.store({ 1, 2, 3, 4 });
  ASSERT_TRUE(slot.take_newer(&seen, &got));
  EXPECT_EQ(got.gain, 3.0f);
}

namespace {

// What a user's script may do to the file while the effect runs, and how it is undone.
struct Damage {
  const char*                             what;
  std::function<void(const std::string&)> damage;
  bool        written_meanwhile; // the path still leads to a file the meters can go into
  const char* undo;              // "rm" (whatever is there now) or "chmod"
};

void must(bool ok, const char* what)
{
  ASSERT_TRUE(ok) << what << ": " << std::strerror(errno);
}

// A fresh regular file of ours at `path` with 16 bytes of 'z' in it, put in place in one rename.
void replace_with_file(const std::string& path)
{
  const std::string other = path + ".new";
  const int         fd    = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  must(fd >= 0, "open");
  must(write(fd, "zzzzzzzzzzzzzzzz", 16) == 16, "write");
  close(fd);
  must(rename(other.c_str(), path.c_str()) == 0, "rename");
}

} // namespace

// Whatever is done to the path, the writer thread neither blocks nor dies: a truncated, grown or
// replaced file carries the next block's meters within a few wakes, something that is not our
// file (a directory, a FIFO, a symbolic link) is left alone, and once the path is free again or
// the mode given back, the file carries the meters again.
TEST_F(MeterFileTest, TheWriterKeepsTheFileUpToDateWhateverIsDoneToIt)
{
  const std::string target    = dir_ + "/target";
  const Damage      damages[] = {
    { "truncated to 0", [](const std::string& p) { must(truncate(p.c_str(), 0) == 0, "0"); }, true,
      "" },
    { "truncated to 3", [](const std::string& p) { must(truncate(p.c_str(), 3) == 0, "3"); }, true,
      "" },
    { "emptied by a redirect",
      [](const std::string& p) {
        const int   fd        = ::open(p.c_str(), O_WRONLY | O_TRUNC);
        must(fd >= 0, "open");
        close(fd);
      },
      true, "" },
    { "grown to 100 MB",
      [](const std::string& p) { must(truncate(p.c_str(), 100 << 20) == 0, "grow"); }, true, "" },
    { "removed", [](const std::string& p) { must(unlink(p.c_str()) == 0, "unlink"); }, true, "" },
    { "replaced by another file", replace_with_file, true, "" },
    { "replaced by a directory",
      [](const std::string& p) {
        must(unlink(p.c_str()) == 0 && mkdir(p.c_str(), 0755) == 0, "dir");
      },
      false, "rm" },
    { "replaced by a FIFO",
      [](const std::string& p) {
        must(unlink(p.c_str()) == 0 && mkfifo(p.c_str(), 0644) == 0, "fifo");
      },
      false, "rm" },
    { "replaced by a symbolic link",
      [&](const std::string& p) {
        must(unlink(p.c_str()) == 0 && symlink(target.c_str(), p.c_str()) == 0, "link");
      },
      false, "rm" },
    { "made mode 000", [](const std::string& p) { must(chmod(p.c_str(), 0) == 0, "chmod"); }, false,
      "chmod" },
  };
  const char* path  = path_.c_str();
  float       value = 0.0f;
  auto        next  = [&] {
    value += 1.0f;
    return MeterSnapshot{ value, value / 2, value / 4, value / 8 };
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    MeterWriter writer(path, std::chrono::milliseconds(2));
    ASSERT_TRUE(writer.start());
    const MeterSnapshot before = next();
    writer.publish(before);
    ASSERT_TRUE(meter_file_comes_to_hold(before, path));

    ASSERT_NO_FATAL_FAILURE(d.damage(path_));
    const MeterSnapshot meanwhile = next();
    writer.publish(meanwhile);
    if (d.written_meanwhile) {
      EXPECT_TRUE(meter_file_comes_to_hold(meanwhile, path));
      EXPECT_EQ(stat_path().st_size, std::string(d.what) == "grown to 100 MB" ? 100 << 20 : 16);
    } else {
      // Some checks of the path later, whatever is there is as it was.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const struct stat st = stat_path();
      EXPECT_TRUE(std::string(d.undo) == "chmod" ? S_ISREG(st.st_mode) && (st.st_mode & 0777) == 0
                                                 : !S_ISREG(st.st_mode));
      EXPECT_NE(access(target.c_str(), F_OK), 0) << "nothing made through the link";
    }

    if (std::string(d.undo) == "rm") {
      std::filesystem::remove(path_);
    } else if (std::string(d.undo) == "chmod") {
      ASSERT_EQ(chmod(path, 0644), 0);
    }
    const MeterSnapshot after = next();
    writer.publish(after);
    EXPECT_TRUE(meter_file_comes_to_hold(after, path));
    writer.stop();
    std::filesystem::remove(path_);
  }
}

// The block published just before the stop is in the file when stop() returns, and a stopped
// writer starts again.
TEST_F(MeterFileTest, TheWriterWritesTheLastBlockBeforeItStops)
{
  MeterWriter writer(path_.c_str(), std::chrono::seconds(10)); // no wake of its own in the test
  for (const float v : { 0.25f, 0.5f }) {
    ASSERT_TRUE(writer.start());
    writer.publish({ v, v, v, v });
    writer.stop();
    MeterSnapshot got{};
    ASSERT_TRUE(kelvorande::test::read_meter_file(&got, path_.c_str()));
    EXPECT_EQ(got.gain, v);
  }
}

namespace {

int threads_of_this_process()
{
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++n;
  }
  return n;
}

// A thread that pthread_join has reaped may linger in /proc for a moment.
int threads_once_settled(int expected)
{
  int n = threads_of_this_process();
  for (int i = 0; i < 200 && n != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    n = threads_of_this_process();
  }
  return n;
}

} // namespace

// The instances share one writer thread: the first starts it, and it is gone once the last has
// closed (a host may unload the module right after), with the last instance's block in the file.
TEST(RealMeterFile, OneWriterThreadLivesFromTheFirstInstanceToTheLast)
{
  REQUIRE_PRIVATE_SHM();
  std::thread([] {}).join(); // a sanitizer's own thread, if any, comes with the first one
  std::this_thread::sleep_for(std::chrono::milliseconds(50)); // and the joined one is gone
  const int       alone = threads_of_this_process();
  SharedMeterFile first, second;
  ASSERT_TRUE(first.open());
  ASSERT_TRUE(second.open());
  EXPECT_EQ(threads_of_this_process(), alone + 1);
  first.publish({ 0.5f, 0.5f, 0.5f, 0.5f });
  EXPECT_TRUE(meter_file_comes_to_hold({ 0.5f, 0.5f, 0.5f, 0.5f }));
  first.close();
  second.publish({ 0.25f, 0.25f, 0.25f, 0.25f });
  EXPECT_TRUE(meter_file_comes_to_hold({ 0.25f, 0.25f, 0.25f, 0.25f })) << "still written";
  first.publish({ 1, 1, 1, 1 }); // closed: publishes nowhere
  second.publish({ 0.125f, 0.125f, 0.125f, 0.125f });
  second.close();
  EXPECT_EQ(threads_once_settled(alone), alone);
  MeterSnapshot got{};
  ASSERT_TRUE(kelvorande::test::read_meter_file(&got));
  EXPECT_EQ(got.gain, 0.125f);
  ASSERT_TRUE(second.open()); // and again
  EXPECT_EQ(threads_of_this_process(), alone + 1);
}

TEST(RealMeterFile, IsCreatedAtItsPathAndOutlivesTheEffect)
{
  REQUIRE_PRIVATE_SHM();
  {
    MeterFile file;
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write({ 0.5f, 0.25f, 0.125f, 0.75f }));
  }
  struct stat st{};
  ASSERT_EQ(stat(kelvorande::METER_FILE_PATH, &st), 0);
  EXPECT_EQ(st.st_size, 16);
  auto ui = std::make_unique<kelvorande::UiState>();
  kelvorande::meter_step(*ui, kelvorande::monotonic_ns());
  EXPECT_EQ(ui->source_level, 0.75f);
}
