// SPDX-License-Identifier: ISC
// The effect's side of the mixer strip (the hosts' inline-display extension): run() records each
// block's gain and key peak as steps of about 1/60 s of audio and asks the host for a new picture
// while the picture changes; render() takes the new steps and draws the picture into a buffer of
// its own.
#pragma once

#include "strip_display_abi.hpp"
#include "strip_history.hpp"
#include "strip_picture.hpp"

#include <cstddef>
#include <cstdint>
#include <lv2/core/lv2.h>

namespace kelvorande::ducker {

class StripDisplay {
public:
  static constexpr uint32_t STEPS_PER_SECOND = 60;
  // run() asks for a new picture after at least this many steps: about 30 times a second.
  static constexpr uint32_t STEPS_PER_DRAW = 2;
  // The widest picture drawn, whatever the host offers: a mixer strip is a few hundred pixels.
  static constexpr int MAX_WIDTH = 2048;

  // Instantiation: the host's queue_draw feature, if it offers one, from `features`.
  StripDisplay(double rate, const LV2_Feature* const* features) noexcept;
  ~StripDisplay();
  StripDisplay(const StripDisplay&)            = delete;
  StripDisplay& operator=(const StripDisplay&) = delete;

  // Audio thread: one block's lowest gain and key peak. Stores only, no allocation, no wait;
  // calls the host's queue_draw at most once.
  void record(float gain, float key_peak, uint32_t frames) noexcept;

  // The host's GUI thread, one call at a time, concurrently with record(): the picture at most
  // `width` wide and `max_height` tall (width / 2 tall, at least one row), or null for a width
  // or height of 0 or when no buffer can be had. Allocates only when the picture grows.
  StripDisplaySurface* render(uint32_t width, uint32_t max_height) noexcept;

private:
  void push(StripStep step) noexcept;

  StripRing ring_;

  // The audio thread's. A step closes every `step_frames_` frames.
  alignas(64) uint32_t step_frames_;
  uint32_t              frames_    = 0;
  StripStep             open_      = { 1.0f, 0.0f };
  uint32_t              quiet_     = STRIP_SPAN; // steps in a row that drew nothing
  uint32_t              since_ask_ = STEPS_PER_DRAW;
  bool                  changed_   = false; // a step changed the picture since the last ask
  StripDisplayQueueDraw host_      = { nullptr, nullptr };

  // render()'s: the newest steps, oldest first, and the picture's buffer.
  alignas(64) uint64_t taken_ = 0;
  StripStep           shown_[STRIP_SPAN];
  uint32_t            shown_count_ = 0;
  uint32_t*           pixels_      = nullptr;
  size_t              capacity_    = 0; // in pixels
  StripDisplaySurface surface_     = { nullptr, 0, 0, 0 };
};

} // namespace kelvorande::ducker
