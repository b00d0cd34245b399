// SPDX-License-Identifier: ISC
#include "host/frame_gate.hpp"

#include "host/instance.hpp"
#include "render/draw.hpp"

namespace kelvorande {

void present_frame(UiInstance& ui) noexcept
{
  // The key is taken before drawing: a port value that the host stores meanwhile may or may not
  // make it into this frame, and either way the next cycle's key differs and draws it.
  ui.shown_key_valid = frame_key(ui, &ui.shown_key) ? 1 : 0;
  draw(ui);
  ui.frame_stale = 0;
  ++ui.frames_presented;
}

void present_frame_if_needed(UiInstance& ui) noexcept
{
  if (ui.hidden) {
    return;
  }
  FrameKey now{};
  if (!ui.frame_stale && ui.shown_key_valid && frame_key(ui, &now) &&
      same_frame(now, ui.shown_key)) {
    return; // the window shows this very picture already
  }
  present_frame(ui);
}

} // namespace kelvorande
