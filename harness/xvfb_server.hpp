// SPDX-License-Identifier: ISC
// A private Xvfb on a free display, for running headless (the preview's screenshots, the
// benchmark, the tests).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace kelvorande {

class XvfbServer {
public:
  XvfbServer() = default;
  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&)            = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts `Xvfb -displayfd` with one screen of the given size (as it comes otherwise, GLX
  // included, unless `extra` says more) and sets DISPLAY. False, with the reason, when it cannot
  // run here.
  bool start(int width, int height, std::string* why, const std::vector<std::string>& extra = {});
  void stop();

  const std::string& display_name() const { return name_; }

private:
  pid_t       pid_ = -1;
  std::string name_;
};

} // namespace kelvorande
