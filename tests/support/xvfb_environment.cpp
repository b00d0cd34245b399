// SPDX-License-Identifier: ISC
#include "xvfb_environment.hpp"

#include "cannot_run_here.hpp"

namespace kelvorande::test {

// Starts the server before the binary's tests run; on failure the reason goes to
// cannot_run_binary_here.
void XvfbEnvironment::SetUp()
{
  std::string why;
  if (!server_.start(width_, height_, &why, extra_)) {
    cannot_run_binary_here("no X server for this test: " + why);
  }
}

} // namespace kelvorande::test
