#include "xvfb_environment.hpp"

#include "cannot_run_here.hpp"

namespace kelvorande::test {

void XvfbEnvironment::SetUp()
{
  std::string why;
  // Large enough that a scale-2 window fits on screen, so XGetImage can read all of it.
  if (!server_.start(2560, 1600, &why, extra_)) {
    cannot_run_binary_here("no X server for this test: " + why);
  }
}

} // namespace kelvorande::test
