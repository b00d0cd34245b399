// SPDX-License-Identifier: ISC
// Which field of the record stands behind a control port, and the ports' defaults.
#pragma once

#include "state/ui_state.hpp"

#include <cstdint>

namespace kelvorande {

// Every port field to its parameter's default, as the parameter table (PARAMETERS) gives it, and
// the meters that the bars show to the meter ports' defaults.
void set_parameter_defaults(UiState& ui) noexcept;

// The instance field behind a port, or null outside 6..13 and 15. The meter ports' fields are
// `port_meters`, which the meter step takes for the bars and the history when it has no own
// instance to read.
float* port_field(UiState& ui, uint32_t port) noexcept;

} // namespace kelvorande
