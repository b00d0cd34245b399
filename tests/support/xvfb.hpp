// An Xvfb of the test process's own, on a free display, as it comes (GLX included).
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>

namespace kelvorande::test {

class Xvfb {
public:
  // Starts the server and sets DISPLAY; false (with the reason) when it cannot run here.
  bool start(std::string* why);
  void stop();
  ~Xvfb() { stop(); }

  const std::string& display_name() const { return name_; }

private:
  pid_t       pid_ = -1;
  std::string name_;
};

// Every test of a binary that includes this header shares one server; without one, each test
// reports itself skipped, never passed.
class XvfbEnvironment : public ::testing::Environment {
public:
  void SetUp() override;
  void TearDown() override { server_.stop(); }

private:
  Xvfb server_;
};

inline ::testing::Environment* const xvfb_environment =
  ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

} // namespace kelvorande::test
