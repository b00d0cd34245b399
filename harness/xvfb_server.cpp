// SPDX-License-Identifier: ISC
#include "xvfb_server.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvorande {

bool XvfbServer::start(int width, int height, std::string* why,
                       const std::vector<std::string>& extra)
{
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *why = "no pipe for -displayfd";
    return false;
  }
  const std::string        screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args   = { "Xvfb",     "-displayfd", "3", "-nolisten", "tcp",
                                      "-noreset", "-screen",    "0", screen };
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) {
    close(fds[0]);
    close(fds[1]);
    *why = "cannot fork";
    return false;
  }
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlive the process that started it
    // -noreset: the server would otherwise reset, refusing connections, whenever its last
    // client leaves between two test cases.
    dup2(fds[1], 3); // dup2 clears close-on-exec on the copy
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(fds[1]);
  // Xvfb writes the display number it chose, then a newline, once it accepts connections.
  std::string   number;
  struct pollfd p{ fds[0], POLLIN, 0 };
  while (poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') {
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

void XvfbServer::stop()
{
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

} // namespace kelvorande
