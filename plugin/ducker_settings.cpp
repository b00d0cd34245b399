// SPDX-License-Identifier: ISC
#include "ducker_settings.hpp"

#include <algorithm>
#include <cmath>

namespace kelvorande::ducker {

// Turns raw port pointers into settings the processing can use: read_port gives the default for a
// null pointer and passes other values through sanitize, and the two switches are then cut at 0.5.
float sanitize(float value, Parameter range) noexcept
{
  // NaN has to be caught first: both comparisons in std::clamp fail for it, so it would come back
  // unchanged.
  if (std::isnan(value)) {
    return range.def;
  }
  return std::clamp(value, range.min, range.max);
}

namespace {

float read_port(const float* port, Parameter range) noexcept
{
  return port == nullptr ? range.def : sanitize(*port, range);
}

} // namespace

DuckerSettings settings_from_ports(const float* threshold_db, const float* amount_db,
                                   const float* attack_ms, const float* release_ms,
                                   const float* keypass) noexcept
{
  DuckerSettings s;
  s.threshold_db = read_port(threshold_db, THRESHOLD_DB);
  s.amount_db    = read_port(amount_db, AMOUNT_DB);
  s.attack_ms    = read_port(attack_ms, ATTACK_MS);
  s.release_ms   = read_port(release_ms, RELEASE_MS);
  s.keypass      = read_port(keypass, KEYPASS) > 0.5f;
  return s;
}

bool enabled_from_port(const float* enabled) noexcept
{
  return read_port(enabled, ENABLED) > 0.5f;
}

} // namespace kelvorande::ducker
