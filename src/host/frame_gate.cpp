// SPDX-License-Identifier: ISC
#include "host/frame_gate.hpp"

#include "host/instance.hpp"
#include "render/draw.hpp"

namespace kelvorande {

void present_frame(UiInstance& ui) noexcept
{
  draw(ui);
  ui.frame_stale = 0;
  ++ui.frames_presented;
}

void present_frame_if_needed(UiInstance& ui) noexcept
{
  if (!ui.hidden) {
    present_frame(ui);
  }
}

} // namespace kelvorande
