// SPDX-License-Identifier: ISC
// Tests the meter feed: the ring's push and reading order, when it holds still, the gain-reduction
// conversion and the meter step against files of every shape, including ones that must never
// block the UI.
#include "host/ports.hpp"
#include "meters/gain_reduction.hpp"
#include "meters/meter_step.hpp"
#include "pacing/cycle_pacing.hpp"
#include "private_shm.hpp"
#include "state/history.hpp"
#include "state/ui_state.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kelvorande;
namespace fs = std::filesystem;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Same bits, so NaN compares equal to NaN.
bool same(float a, float b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::unique_ptr<UiState> fresh_instance()
{
  auto ui = std::make_unique<UiState>();
  set_parameter_defaults(*ui);
  return ui;
}

void write_bytes(const fs::path& path, const void* data, size_t size)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(data, 1, size, f), size);
  std::fclose(f);
}

size_t open_descriptors()
{
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

class TempDir {
public:
  TempDir()
  {
    char templ[] = "/tmp/kelvorande-meters-XXXXXX";
    dir_         = mkdtemp(templ);
  }
  ~TempDir() { fs::remove_all(dir_); }
  fs::path file() const { return dir_ / "meters.dat"; }

private:
  fs::path dir_;
};

} // namespace

TEST(History, PushesAndReadsOldestFirst)
{
  struct Row {
    int pushes;
    int pos, count, oldest_slot, newest_slot;
  };
  const Row rows[] = {
    { 0, 0, 0, 0, -1 },    { 3, 3, 3, 0, 2 },         { 600, 0, 600, 0, 599 },
    { 601, 1, 600, 1, 0 }, { 1234, 34, 600, 34, 33 },
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pushes);
    auto ui = fresh_instance();
    // Sample j carries j in every series (with its own offset), so the reading order shows.
    for (int j = 0; j < row.pushes; ++j) {
      const auto v = static_cast<float>(j);
      history_push(*ui, v, v + 0.25f, v + 0.5f, v + 0.75f);
    }
    EXPECT_EQ(ui->hist_pos, row.pos);
    EXPECT_EQ(ui->hist_count, row.count);
    if (row.count == 0) {
      continue;
    }
    EXPECT_EQ(history_slot(*ui, 0), row.oldest_slot);
    EXPECT_EQ(history_slot(*ui, row.count - 1), row.newest_slot);
    const int first = row.pushes - row.count;
    for (int k = 0; k < row.count; ++k) {
      const int  slot = history_slot(*ui, k);
      const auto v    = static_cast<float>(first + k);
      ASSERT_EQ(ui->hist[SERIES_KEY][slot], v) << "k " << k;
      ASSERT_EQ(ui->hist[SERIES_GR][slot], v + 0.25f);
      ASSERT_EQ(ui->hist[SERIES_SOURCE][slot], v + 0.5f);
      ASSERT_EQ(ui->hist[SERIES_OUT][slot], v + 0.75f);
    }
  }
}

// Still means the graph cannot change: a full ring of one sample, bit for bit in all four series.
TEST(History, StillOnlyWhenFullOfOneRepeatedSample)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Push {
    int   times;
    float key, out;
  };
  struct Row {
    const char*       what;
    std::vector<Push> pushes;
    bool              still;
  };
  const Row rows[] = {
    { "not yet full", { { 599, 0.5f, 0.2f } }, false },
    { "full of one sample", { { 600, 0.5f, 0.2f } }, true },
    { "one new sample", { { 600, 0.5f, 0.2f }, { 1, 0.6f, 0.2f } }, false },
    { "a new sample not yet everywhere", { { 600, 0.5f, 0.2f }, { 599, 0.5f, 0.3f } }, false },
    { "the new sample everywhere", { { 600, 0.5f, 0.2f }, { 600, 0.5f, 0.3f } }, true },
    { "NaN repeated", { { 700, nan, 0.2f } }, true },
    { "0 after -0", { { 600, -0.0f, 0.2f }, { 1, 0.0f, 0.2f } }, false },
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto ui = fresh_instance();
    for (const Push& p : row.pushes) {
      for (int i = 0; i < p.times; ++i) {
        history_push(*ui, p.key, 3.0f, 0.1f, p.out);
      }
    }
    EXPECT_EQ(history_still(*ui), row.still);
  }
}

TEST(History, GainReductionGuardsOnlyItsInput)
{
  struct Row {
    float gain, gr;
  };
  const Row rows[] = {
    { 1.0f, 0.0f }, { 0.5f, 6.0206f },         { 0.1f, 20.0f },    { 0.0005f, 0.0f },
    { 0.0f, 0.0f }, { -1.0f, 0.0f },           { 2.0f, -6.0206f }, { NaN, 0.0f },
    { -Inf, 0.0f }, { 0.00050001f, 66.0206f }, // just above the guard: the full value, not 0
  };
  for (const Row& row : rows) {
    EXPECT_NEAR(gain_reduction_db(row.gain), row.gr, 1e-3) << row.gain;
  }
  EXPECT_EQ(gain_reduction_db(Inf), -Inf); // stored unchanged; drawing puts it on the baseline
}

namespace {

// A meter file of a given shape at `path`, or something that is not a regular file. A FIFO has a
// writer that has put a whole snapshot in it, and a device gives zeros on every read: either would
// pass for a snapshot but for the regular-file check.
enum class Shape { Missing, Bytes, Fifo, Device, Directory };

struct FileCase {
  const char*        name;
  Shape              shape;
  std::vector<float> floats; // written as raw bytes
  size_t             size;   // bytes of `floats` to write
  bool               read;   // the step succeeds
};

// The FIFO's writing end, held open until the step is over.
class FifoWriter {
public:
  ~FifoWriter()
  {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  void open_with(const fs::path& path, const void* data, size_t size)
  {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Read and write: opening a FIFO so never waits for the other end.
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd_, 0);
    ASSERT_EQ(write(fd_, data, size), static_cast<ssize_t>(size));
  }

private:
  int fd_ = -1;
};

void make_file(const fs::path& path, const FileCase& c, FifoWriter& fifo)
{
  switch (c.shape) {
    case Shape::Missing:
      break;
    case Shape::Bytes:
      write_bytes(path, c.floats.data(), c.size);
      break;
    case Shape::Fifo:
      fifo.open_with(path, c.floats.data(), c.size);
      break;
    case Shape::Device:
      fs::create_symlink("/dev/zero", path);
      break;
    case Shape::Directory:
      fs::create_directory(path);
      break;
  }
}

// Runs the step off the test's thread: a step that blocks fails the test instead of hanging it,
// and a writer opened on the FIFO then lets the stuck open return.
void meter_step_bounded(UiState& ui, const fs::path& path)
{
  auto done = std::async(std::launch::async, [&] { meter_step(ui, monotonic_ns(), path.c_str()); });
  if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "the meter step blocked";
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    done.wait();
    if (fd >= 0) {
      close(fd);
    }
  }
}

} // namespace

TEST(MeterStep, ReadsOnlyAWholeSnapshotFromARegularFile)
{
  const std::vector<float> values  = { 0.5f, 0.25f, 0.1f, 0.75f, 99.0f };
  const FileCase           cases[] = {
    { "missing", Shape::Missing, {}, 0, false },
    { "empty", Shape::Bytes, values, 0, false },
    { "15 bytes", Shape::Bytes, values, 15, false },
    { "16 bytes", Shape::Bytes, values, 16, true },
    { "20 bytes", Shape::Bytes, values, 20, true },
    { "fifo with a snapshot in it", Shape::Fifo, values, 16, false },
    { "device", Shape::Device, {}, 0, false },
    { "directory", Shape::Directory, {}, 0, false },
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir    dir;
    FifoWriter fifo;
    make_file(dir.file(), c, fifo);
    auto ui = fresh_instance();
    // What port events delivered before the step; a failed step must leave it.
    ui->key_level    = 0.9f;
    ui->out_level    = 0.8f;
    ui->gain         = 0.7f;
    ui->source_level = 0.6f;

    meter_step_bounded(*ui, dir.file());

    if (c.read) {
      EXPECT_EQ(ui->key_level, 0.5f);
      EXPECT_EQ(ui->out_level, 0.25f);
      EXPECT_EQ(ui->gain, 0.1f);
      EXPECT_EQ(ui->source_level, 0.75f);
      ASSERT_EQ(ui->hist_count, 1);
      EXPECT_EQ(ui->hist_pos, 1);
      EXPECT_EQ(ui->hist[SERIES_KEY][0], 0.5f);
      EXPECT_NEAR(ui->hist[SERIES_GR][0], 20.0f, 1e-4);
      EXPECT_EQ(ui->hist[SERIES_SOURCE][0], 0.75f);
      EXPECT_EQ(ui->hist[SERIES_OUT][0], 0.25f);
    } else {
      EXPECT_EQ(ui->key_level, 0.9f);
      EXPECT_EQ(ui->out_level, 0.8f);
      EXPECT_EQ(ui->gain, 0.7f);
      EXPECT_EQ(ui->source_level, 0.6f);
      EXPECT_EQ(ui->hist_count, 0);
      EXPECT_EQ(ui->hist_pos, 0);
    }
  }
}

TEST(MeterStep, StoresNonFiniteValuesAsTheyStand)
{
  TempDir             dir;
  const MeterSnapshot snap = { NaN, Inf, NaN, -Inf };
  auto                ui   = fresh_instance();
  write_bytes(dir.file(), &snap, sizeof snap);
  meter_step(*ui, monotonic_ns(), dir.file().c_str());
  EXPECT_TRUE(std::isnan(ui->key_level));
  EXPECT_EQ(ui->out_level, Inf);
  EXPECT_TRUE(std::isnan(ui->gain));
  EXPECT_EQ(ui->source_level, -Inf);
  ASSERT_EQ(ui->hist_count, 1);
  EXPECT_TRUE(same(ui->hist[SERIES_KEY][0], NaN));
  EXPECT_EQ(ui->hist[SERIES_GR][0], 0.0f); // a NaN gain is no reduction
  EXPECT_EQ(ui->hist[SERIES_SOURCE][0], -Inf);
  EXPECT_EQ(ui->hist[SERIES_OUT][0], Inf);
}

TEST(MeterStep, EachStepReadsTheFileAfresh)
{
  TempDir      dir;
  auto         ui     = fresh_instance();
  const size_t before = open_descriptors();
  for (int j = 0; j < 5; ++j) {
    const MeterSnapshot snap = { 0.1f * static_cast<float>(j), 0.0f, 1.0f, 0.0f };
    write_bytes(dir.file(), &snap, sizeof snap);
    meter_step(*ui, monotonic_ns(), dir.file().c_str());
  }
  fs::remove(dir.file());
  meter_step(*ui, monotonic_ns(), dir.file().c_str()); // gone: the graph stops scrolling
  ASSERT_EQ(ui->hist_count, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_FLOAT_EQ(ui->hist[SERIES_KEY][history_slot(*ui, k)], 0.1f * static_cast<float>(k));
  }
  EXPECT_EQ(open_descriptors(), before); // none stays open between steps
}

TEST(MeterStep, ReadsTheMachineWidePathByDefault)
{
  REQUIRE_PRIVATE_SHM();
  const MeterSnapshot snap = { 0.5f, 0.25f, 0.5f, 0.125f };
  write_bytes(METER_FILE_PATH, &snap, sizeof snap);
  auto ui = fresh_instance();
  meter_step(*ui, monotonic_ns());
  EXPECT_EQ(ui->key_level, 0.5f);
  EXPECT_EQ(ui->source_level, 0.125f);
  EXPECT_EQ(ui->hist_count, 1);
  std::remove(METER_FILE_PATH);
}
