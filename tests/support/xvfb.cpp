#include "xvfb.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvorande::test {

bool Xvfb::start(std::string* why)
{
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *why = "no pipe for -displayfd";
    return false;
  }
  pid_ = fork();
  if (pid_ < 0) {
    *why = "cannot fork";
    return false;
  }
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlive a crashed test
    dup2(fds[1], 3);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    // Large enough that a scale-2 window fits on screen, so XGetImage can read all of it.
    execlp("Xvfb",
           "Xvfb",
           "-displayfd",
           "3",
           "-nolisten",
           "tcp",
           "-screen",
           "0",
           "2560x1600x24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string   number;
  struct pollfd p {
    fds[0], POLLIN, 0
  };
  while (poll(&p, 1, 15000) > 0) {
    char    c;
    ssize_t n = read(fds[0], &c, 1);
    if (n != 1 || c == '\n') {
      break;
    }
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    stop();
    *why = "Xvfb did not start (is the xvfb package installed?)";
    return false;
  }
  name_ = ":" + number;
  setenv("DISPLAY", name_.c_str(), 1);
  return true;
}

void Xvfb::stop()
{
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

void XvfbEnvironment::SetUp()
{
  std::string why;
  if (!server_.start(&why)) {
    GTEST_SKIP() << "no X server for this test: " << why;
  }
}

} // namespace kelvorande::test
