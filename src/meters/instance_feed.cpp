// SPDX-License-Identifier: ISC
#include "meters/instance_feed.hpp"

namespace kelvorande {

bool read_instance_feed(const InstanceFeed& feed, MeterSnapshot* out) noexcept
{
  // The null tests short-circuit, so without a feed nothing is called and `out` stays untouched.
  return feed.read != nullptr && feed.instance != nullptr && feed.read(feed.instance, out) != 0;
}

} // namespace kelvorande
