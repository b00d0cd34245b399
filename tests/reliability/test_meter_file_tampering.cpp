// SPDX-License-Identifier: ISC
// Tests that nothing done to the meter file can take the host down. A host process runs the
// effect block after block while this one, as a user's script would, truncates the file to 0 and
// to 3 bytes, empties it with a redirect, grows it to 100 MB, makes it mode 000, removes it and
// puts another file, a directory, a FIFO or a symbolic link in its place, over and over for three
// seconds. The host must live through it (an effect that mapped the file died of SIGBUS at the
// first truncation), and once the path is free the file carries the host's meters again.
#include "fake_effect.hpp"
#include "meter_feed.hpp"
#include "port_map.hpp"
#include "private_shm.hpp"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kelvorande;
using namespace kelvorande::test;

namespace {

const std::string PATH = METER_FILE_PATH;

// The host: one instance ducking a steady source under a loud key, a 256-frame block every half
// millisecond, its settled meters sent once through `report`, until `stop` is closed.
int run_host(int stop, int report) noexcept
{
  try {
    EffectModule module;
    HostedEffect fx(module, 48000.0, 256);
    fx.set_inputs(0.5f, 0.8f);
    fx.set_control(PORT_ATTACK, 0.5f);
    for (int block = 0;; ++block) {
      fx.run();
      if (block == 100) {
        const MeterSnapshot settled = fx.expected_meters();
        if (write(report, &settled, sizeof settled) != static_cast<ssize_t>(sizeof settled)) {
          return 3;
        }
      }
      char byte;
      if (read(stop, &byte, 1) == 0) {
        return 0; // the instance is cleaned up and the module unloaded on the way out
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  } catch (...) {
    return 2;
  }
}

// What happened to the host so far: empty while it runs.
std::string host_fate(pid_t host, bool wait)
{
  int status = 0;
  if (waitpid(host, &status, wait ? 0 : WNOHANG) != host) {
    return "";
  }
  if (WIFSIGNALED(status)) {
    return std::string("died of signal ") + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

void ignore(int) {}

void remove_whatever_is_there()
{
  std::error_code ignored;
  std::filesystem::remove_all(PATH, ignored);
}

void put_file_there()
{
  const std::string other = PATH + ".new";
  const int         fd    = open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    ignore(static_cast<int>(write(fd, "zzzzzzzzzzzzzzzzzzzz", 20)));
    close(fd);
    ignore(rename(other.c_str(), PATH.c_str()));
  }
}

// Each as a script does it, whatever is at the path at the time; failures are of no interest.
const std::function<void()> TAMPERING[] = {
  [] { ignore(truncate(PATH.c_str(), 0)); },
  [] { ignore(truncate(PATH.c_str(), 3)); },
  [] { ignore(close(open(PATH.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, 0644))); }, // : >
  [] { ignore(truncate(PATH.c_str(), 100 << 20)); },
  [] { ignore(chmod(PATH.c_str(), 0)); },
  [] { ignore(chmod(PATH.c_str(), 0644)); },
  remove_whatever_is_there,
  put_file_there,
  [] {
    remove_whatever_is_there();
    ignore(mkdir(PATH.c_str(), 0755));
  },
  [] {
    remove_whatever_is_there();
    ignore(mkfifo(PATH.c_str(), 0644));
  },
  [] {
    remove_whatever_is_there();
    ignore(symlink("/dev/shm/elsewhere", PATH.c_str()));
  },
};

} // namespace

TEST(MeterFileTampering, TheHostLivesThroughItAndTheFileComesBack)
{
  REQUIRE_PRIVATE_SHM();
  int stop[2], report[2];
  ASSERT_EQ(pipe2(stop, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(stop[0], F_SETFL, O_NONBLOCK), 0);
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    close(stop[1]);
    close(report[0]);
    _exit(run_host(stop[0], report[1]));
  }
  close(stop[0]);
  close(report[1]);
  MeterSnapshot settled{};
  ASSERT_EQ(read(report[0], &settled, sizeof settled), static_cast<ssize_t>(sizeof settled))
    << "the host " << host_fate(host, true);
  close(report[0]);
  EXPECT_TRUE(meter_file_comes_to_hold(settled)) << "before any tampering";

  std::mt19937 rng(20270104);
  std::string  fate;
  int          done  = 0;
  const auto   until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until && (fate = host_fate(host, false)).empty()) {
    TAMPERING[rng() % std::size(TAMPERING)]();
    ++done;
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
  }
  EXPECT_EQ(fate, "") << "after " << done << " changes to the file";
  remove_whatever_is_there();
  EXPECT_TRUE(meter_file_comes_to_hold(settled)) << "a fresh file with the host's meters";
  struct stat st{};
  ASSERT_EQ(lstat(PATH.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH), 0u);

  close(stop[1]);
  if (fate.empty()) {
    EXPECT_EQ(host_fate(host, true), "exited with status 0");
  }
}
