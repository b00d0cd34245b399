// SPDX-License-Identifier: ISC
// The inline-display extension, our own declarations of its public C ABI: hosts with mixer strips
// (Ardour, Carla) ask an effect that offers it for a small picture, which they draw in the strip.
// The effect offers the interface through its descriptor's extension_data; the host may offer the
// queue_draw feature, through which run() asks it to render again soon. Other hosts ignore both.
#pragma once

#include <cstdint>
#include <lv2/core/lv2.h>

namespace kelvorande::ducker {

inline constexpr const char* STRIP_DISPLAY_INTERFACE_URI =
  "http://harrisonconsoles.com/lv2/inlinedisplay#interface";
inline constexpr const char* STRIP_DISPLAY_QUEUE_DRAW_URI =
  "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";

// The picture: cairo's ARGB32, premultiplied; one native-order 32-bit word per pixel, 0xAARRGGBB,
// `height` rows of `width` pixels, each row `stride` bytes after the one above it. The effect
// owns `data` and keeps it valid until its next render() or its cleanup.
struct StripDisplaySurface {
  unsigned char* data;
  int            width;
  int            height;
  int            stride;
};

// What extension_data(STRIP_DISPLAY_INTERFACE_URI) returns. The host calls render on its GUI
// thread (not the audio thread), at any time between instantiate and cleanup, concurrently with
// run(), with the widest picture it has room for and the tallest. The result is at most that
// large, or null: nothing to draw.
struct StripDisplayInterface {
  StripDisplaySurface* (*render)(LV2_Handle instance, uint32_t width, uint32_t max_height);
};

// The feature's data: run() may call queue_draw(handle), which is real-time safe on the host's
// side, to have render called again soon.
struct StripDisplayQueueDraw {
  void* handle;
  void (*queue_draw)(void* handle);
};

} // namespace kelvorande::ducker
