#include "render/controls.hpp"

namespace kelvorande {

void draw_control_panel(UiInstance& /*ui*/) noexcept {}

} // namespace kelvorande
