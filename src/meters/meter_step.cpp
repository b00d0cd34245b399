#include "meters/meter_step.hpp"

namespace kelvorande {

void meter_step(UiInstance& /*ui*/, const char* /*path*/) noexcept {}

} // namespace kelvorande
