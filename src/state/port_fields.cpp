// SPDX-License-Identifier: ISC
#include "state/port_fields.hpp"

#include "parameters.hpp"

namespace kelvorande {

// Walks the parameter table, finds each entry's field through the port switch below and stores its
// default, then copies the four meter values to the bars; that copy must follow the loop, which
// fills its source.
void set_parameter_defaults(UiState& ui) noexcept
{
  for (const Parameter& p : PARAMETERS) {
    // Null means the port has no field in the record, so its entry is skipped.
    if (float* field = port_field(ui, p.port)) {
      *field = p.def;
    }
  }
  // The bars start where the meter ports do.
  ui.key_level    = ui.port_meters.key_level;
  ui.out_level    = ui.port_meters.out_level;
  ui.gain         = ui.port_meters.gain;
  ui.source_level = ui.port_meters.source_level;
}

float* port_field(UiState& ui, uint32_t port) noexcept
{
  switch (port) {
    case PORT_THRESHOLD:
      return &ui.threshold_db;
    case PORT_AMOUNT:
      return &ui.amount_db;
    case PORT_ATTACK:
      return &ui.attack_ms;
    case PORT_RELEASE:
      return &ui.release_ms;
    case PORT_KEYPASS:
      return &ui.keypass;
    // The meter ports lead to `port_meters`, not to the bars' fields of the same names.
    case PORT_KEY_LEVEL:
      return &ui.port_meters.key_level;
    case PORT_OUT_LEVEL:
      return &ui.port_meters.out_level;
    case PORT_GAIN:
      return &ui.port_meters.gain;
    case PORT_SOURCE_LEVEL:
      return &ui.port_meters.source_level;
    default:
      return nullptr;
  }
}

} // namespace kelvorande
