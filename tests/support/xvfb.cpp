#include "xvfb_environment.hpp"

namespace kelvorande::test {

void XvfbEnvironment::SetUp()
{
  std::string why;
  // Large enough that a scale-2 window fits on screen, so XGetImage can read all of it.
  if (!server_.start(2560, 1600, &why, extra_)) {
    GTEST_SKIP() << "no X server for this test: " << why;
  }
}

} // namespace kelvorande::test
