// SPDX-License-Identifier: ISC
#include "pacing/frame_gate.hpp"

#include "render/draw.hpp"
#include "window/present_receipt.hpp"

namespace kelvorande {

namespace {

// The key is taken before drawing: a port value that the host stores meanwhile may or may not
// make it into this frame, and either way the next cycle's key differs and draws it.
void present(FrameGate& gate, FrameTarget& target, const UiWindow& window, const UiState& ui,
             const FrameKey& key, bool key_valid) noexcept
{
  gate.shown_key       = key;
  gate.shown_key_valid = key_valid ? 1 : 0;
  draw(target, ui);
  request_present_receipt(window, target);
  gate.frame_stale = 0;
  ++gate.frames_presented;
}

} // namespace

void present_frame(FrameGate& gate, FrameTarget& target, const UiWindow& window,
                   const UiState& ui) noexcept
{
  FrameKey   key{};
  const bool valid = frame_key(ui, &key);
  present(gate, target, window, ui, key, valid);
}

void present_frame_if_needed(FrameGate& gate, FrameTarget& target, const UiWindow& window,
                             const UiState& ui) noexcept
{
  if (window.hidden) {
    return;
  }
  FrameKey   now{};
  const bool valid = frame_key(ui, &now);
  if (!gate.frame_stale && gate.shown_key_valid && valid && same_frame(now, gate.shown_key)) {
    return; // the window shows this very picture already
  }
  present(gate, target, window, ui, now, valid);
}

} // namespace kelvorande
