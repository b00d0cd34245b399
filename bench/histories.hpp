// SPDX-License-Identifier: ISC
// The three histories that the benchmark draws: silence, slow smooth waves, and the lively
// kick-keyed programme with a little noise on every sample.
#pragma once

#include "host/instance.hpp"

namespace kelvorande::bench {

enum class History { silent, smooth, lively };

const char* history_name(History h);

// Replaces the instance's whole ring with 600 samples of the given kind (deterministic).
void fill_history(UiInstance& ui, History h);

} // namespace kelvorande::bench
