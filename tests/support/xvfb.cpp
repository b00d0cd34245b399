#include "xvfb_environment.hpp"

namespace kelvorande::test {

void XvfbEnvironment::SetUp()
{
  std::string why;
  if (!server_.start(width_, height_, &why, extra_)) {
    GTEST_SKIP() << "no X server for this test: " << why;
  }
}

} // namespace kelvorande::test
