// SPDX-License-Identifier: ISC
// Tests the effect's side of the meter file: how it is created, sized and refused, that the UI's
// meter step reads exactly what the effect publishes, and that the real file outlives the effect.
#include "host/cycle_pacing.hpp"
#include "host/ui_state.hpp"
#include "meter_file.hpp"
#include "meters/meter_step.hpp"
#include "private_shm.hpp"

#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using kelvorande::MeterSnapshot;
using kelvorande::ducker::MeterFile;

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
  file.publish({ 1, 2, 3, 4 });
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
  file.publish({ 1, 2, 3, 4 });               // harmless without a file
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
  file.publish({ 0.5f, 0.25f, 0.125f, 0.75f });

  auto ui = std::make_unique<kelvorande::UiState>();
  kelvorande::meter_step(*ui, kelvorande::monotonic_ns(), path_.c_str());
  EXPECT_EQ(ui->key_level, 0.5f);
  EXPECT_EQ(ui->out_level, 0.25f);
  EXPECT_EQ(ui->gain, 0.125f);
  EXPECT_EQ(ui->source_level, 0.75f);
  EXPECT_EQ(ui->hist_count, 1);

  file.publish({ 0.1f, 0.2f, 1.0f, 0.3f }); // a later block reaches the same mapping
  kelvorande::meter_step(*ui, kelvorande::monotonic_ns(), path_.c_str());
  EXPECT_EQ(ui->key_level, 0.1f);
  EXPECT_EQ(ui->gain, 1.0f);
}

TEST(RealMeterFile, IsCreatedAtItsPathAndOutlivesTheEffect)
{
  REQUIRE_PRIVATE_SHM();
  {
    MeterFile file;
    ASSERT_TRUE(file.open());
    file.publish({ 0.5f, 0.25f, 0.125f, 0.75f });
  }
  struct stat st{};
  ASSERT_EQ(stat(kelvorande::METER_FILE_PATH, &st), 0);
  EXPECT_EQ(st.st_size, 16);
  auto ui = std::make_unique<kelvorande::UiState>();
  kelvorande::meter_step(*ui, kelvorande::monotonic_ns());
  EXPECT_EQ(ui->source_level, 0.75f);
}
