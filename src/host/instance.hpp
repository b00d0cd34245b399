// SPDX-License-Identifier: ISC
// The one record per UI instance: the handle given to the host and the UI thread's argument.
#pragma once

#include "host/frame_key.hpp"
#include "host/ui_state.hpp"
#include "host/write_queue.hpp"

#include <X11/Xlib.h>
#include <cairo.h>
#include <cstdint>
#include <lv2/ui/ui.h>
#include <pthread.h>

namespace kelvorande {

struct FrameScratch;

// Zero-filled at creation (value-initialised). The values, the history and the drag are its plain
// part (ui_state.hpp); `quit`, like the port fields, is touched from the host's thread without
// `lock`, so it is only ever accessed through relaxed_load/_store.
struct UiInstance : UiState {
  Display*             display;
  Window               window;
  int32_t              screen;
  double               scale;
  cairo_surface_t*     win_surface;
  cairo_t*             win_cr; // unscaled; only presents the finished frame
  cairo_surface_t*     img_surface;
  cairo_t*             img_cr; // scaled to logical units; every element is drawn here
  LV2UI_Controller     controller;
  LV2UI_Write_Function write_function;
  int32_t              quit;
  Atom                 wm_delete;
  Window               parent;
  pthread_mutex_t      lock;
  pthread_t            thread;
  int32_t              thread_started;

  // Beyond the core record: what a safe embedding needs.
  Colormap         colormap; // the window's own colormap, so it fits under a parent of any visual
  int32_t          lock_inited;   // `lock` exists and must be destroyed
  int32_t          idle_seen;     // the host has called idle at least once (under `lock`)
  int32_t          cycle_on_host; // the running cycle is the host's idle call (under `lock`)
  WriteQueue       pending;       // writes made on the private thread, delivered by the next idle
  cairo_surface_t* shown_surface; // the image the window is painted from; img_surface is a view
                                  // of its pixels (null: img_surface is painted itself)
  int64_t last_cycle_end_ns;      // monotonic end of the latest working cycle of either
                                  // thread, 0 before the first (under `lock`)
  FrameScratch* frame_scratch;    // the frame's working memory for img_surface (frame_scratch.hpp)

  // Monotonic start of the latest full cycle of either thread, 0 before the first (under `lock`).
  int64_t last_cycle_start_ns;
  // The host's gesture calls (null `touch`: none offered).
  LV2UI_Touch touch;
  // The picture (under `lock`): whether the window can be seen (visibility.hpp), whether the
  // window's picture must be drawn anew whatever it shows, what the last presented frame showed
  // (`shown_key_valid` 0: unknown, frame_key.hpp), and how many frames were presented.
  int32_t  hidden;
  int32_t  frame_stale;
  int32_t  shown_key_valid;
  FrameKey shown_key;
  int64_t  visibility_checked_ns;
  int64_t  frames_presented;
};

} // namespace kelvorande
