// SPDX-License-Identifier: ISC
#include "host/frame_gate.hpp"

#include "host/instance.hpp"
#include "host/present_receipt.hpp"
#include "render/draw.hpp"

namespace kelvorande {

namespace {

// The key is taken before drawing: a port value that the host stores meanwhile may or may not
// make it into this frame, and either way the next cycle's key differs and draws it.
void present(UiInstance& ui, const FrameKey& key, bool key_valid) noexcept
{
  ui.shown_key       = key;
  ui.shown_key_valid = key_valid ? 1 : 0;
  draw(ui);
  request_present_receipt(ui);
  ui.frame_stale = 0;
  ++ui.frames_presented;
}

} // namespace

void present_frame(UiInstance& ui) noexcept
{
  FrameKey   key{};
  const bool valid = frame_key(ui, &key);
  present(ui, key, valid);
}

void present_frame_if_needed(UiInstance& ui) noexcept
{
  if (ui.hidden) {
    return;
  }
  FrameKey   now{};
  const bool valid = frame_key(ui, &now);
  if (!ui.frame_stale && ui.shown_key_valid && valid && same_frame(now, ui.shown_key)) {
    return; // the window shows this very picture already
  }
  present(ui, now, valid);
}

} // namespace kelvorande
