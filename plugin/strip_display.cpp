// SPDX-License-Identifier: ISC
#include "strip_display.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace kelvorande::ducker {

StripDisplay::StripDisplay(double rate, const LV2_Feature* const* features) noexcept
  : step_frames_(static_cast<uint32_t>(
      std::max(1.0, std::round(rate / static_cast<double>(STEPS_PER_SECOND)))))
{
  for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
    if ((*f)->URI != nullptr && (*f)->data != nullptr &&
        std::strcmp((*f)->URI, STRIP_DISPLAY_QUEUE_DRAW_URI) == 0) {
      const auto* offered = static_cast<const StripDisplayQueueDraw*>((*f)->data);
      if (offered->queue_draw != nullptr) {
        host_ = *offered;
      }
    }
  }
}

StripDisplay::~StripDisplay()
{
  delete[] pixels_;
}

void StripDisplay::push(StripStep step) noexcept
{
  ring_.push(step);
  // The picture stays the same only while it is bare and the new step draws nothing either.
  const bool was_bare = quiet_ == STRIP_SPAN;
  const bool nothing  = draws_nothing(step);
  quiet_              = nothing ? std::min(quiet_ + 1, STRIP_SPAN) : 0;
  changed_            = changed_ || !(was_bare && nothing);
  since_ask_          = std::min(since_ask_ + 1, STEPS_PER_DRAW);
}

void StripDisplay::record(float gain, float key_peak, uint32_t frames) noexcept
{
  open_.gain           = std::fmin(open_.gain, gain);
  open_.key            = std::fmax(open_.key, key_peak);
  const uint64_t total = static_cast<uint64_t>(frames_) + frames;
  // More steps than the ring holds would only overwrite each other.
  const auto steps =
    static_cast<uint32_t>(std::min<uint64_t>(total / step_frames_, StripRing::CAPACITY));
  frames_ = static_cast<uint32_t>(total % step_frames_);
  for (uint32_t i = 0; i < steps; ++i) {
    push(open_);
    open_ = { gain, key_peak }; // the steps after the first lie within this block
  }
  if (steps > 0 && frames_ == 0) {
    open_ = { 1.0f, 0.0f };
  }
  if (changed_ && since_ask_ >= STEPS_PER_DRAW && host_.queue_draw != nullptr) {
    host_.queue_draw(host_.handle);
    changed_   = false;
    since_ask_ = 0;
  }
}

StripDisplaySurface* StripDisplay::render(uint32_t width, uint32_t max_height) noexcept
{
  if (width == 0 || max_height == 0) {
    return nullptr;
  }
  const int w = static_cast<int>(std::min<uint32_t>(width, MAX_WIDTH));
  // Half as tall as wide, as far as the host lets it: at a strip's 80 pixels the reduction's
  // few dB and the key's level both read, as a dynamics plug-in's picture does there.
  const int h = static_cast<int>(std::clamp<uint32_t>(static_cast<uint32_t>(w) / 2, 1, max_height));
  const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (need > capacity_) {
    delete[] pixels_;
    pixels_   = new (std::nothrow) uint32_t[need];
    capacity_ = pixels_ != nullptr ? need : 0;
    if (pixels_ == nullptr) {
      surface_ = { nullptr, 0, 0, 0 };
      return nullptr;
    }
  }

  StripStep      fresh[STRIP_SPAN];
  const uint32_t n    = ring_.take(&taken_, fresh, STRIP_SPAN);
  const uint32_t keep = std::min(shown_count_, STRIP_SPAN - n);
  std::memmove(shown_, shown_ + (shown_count_ - keep), keep * sizeof(StripStep));
  std::memcpy(shown_ + keep, fresh, n * sizeof(StripStep));
  shown_count_ = keep + n;

  draw_strip_picture(shown_, shown_count_, { pixels_, w, h, w });
  surface_ = { reinterpret_cast<unsigned char*>(pixels_), w, h, w * 4 };
  return &surface_;
}

} // namespace kelvorande::ducker
