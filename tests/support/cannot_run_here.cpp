// SPDX-License-Identifier: ISC
#include "cannot_run_here.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelvorande::test {

bool require_all() noexcept
{
  const char* value = std::getenv("KELVORANDE_REQUIRE_ALL");
  // An empty value counts as unset, and only the exact string 0 turns the switch off: "00" or
  // "false" still demand every test.
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void cannot_run_binary_here(const std::string& why)
{
  // Each branch ends the process, so the exit status depends on this check alone.
  if (require_all()) {
    std::printf("FAIL: cannot run here, and KELVORANDE_REQUIRE_ALL wants every test run: %s\n",
                why.c_str());
    std::fflush(stdout);
    std::exit(1);
  }
  std::printf("cannot run here (exit 77, skipped): %s\n", why.c_str());
  std::fflush(stdout);
  std::exit(77);
}

} // namespace kelvorande::test
