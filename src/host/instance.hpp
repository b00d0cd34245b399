// SPDX-License-Identifier: ISC
// The one record per UI instance: the handle given to the host and the UI thread's argument.
#pragma once

#include "host/write_queue.hpp"
#include "pacing/frame_gate.hpp"
#include "render/frame_target.hpp"
#include "state/ui_state.hpp"
#include "window/window.hpp"

#include <cstdint>
#include <lv2/ui/ui.h>
#include <pthread.h>

namespace kelvorande {

// Zero-filled at creation (value-initialised). Made of the plain record (ui_state.hpp), the X
// window, the frame target and the frame gate, which the rooms below work on one by one, and the
// protocol's own fields here. `quit`, like the port fields, is touched from the host's thread
// without `lock`, so it is only ever accessed through relaxed_load/_store.
struct UiInstance
  : UiState
  , UiWindow
  , FrameTarget
  , FrameGate {
  LV2UI_Controller     controller;
  LV2UI_Write_Function write_function;
  int32_t              quit;
  pthread_mutex_t      lock;
  pthread_t            thread;
  int32_t              thread_started;

  // Beyond the core record: what a safe embedding needs.
  int32_t    lock_inited;       // `lock` exists and must be destroyed
  int32_t    idle_seen;         // the host has called idle at least once (under `lock`)
  int32_t    cycle_on_host;     // the running cycle is the host's idle call (under `lock`)
  WriteQueue pending;           // writes made on the private thread, delivered by the next idle
  int64_t    last_cycle_end_ns; // monotonic end of the latest working cycle of either
                                // thread, 0 before the first (under `lock`)

  // Monotonic start of the latest full cycle of either thread, 0 before the first (under `lock`).
  int64_t last_cycle_start_ns;
  // The host's gesture calls (null `touch`: none offered).
  LV2UI_Touch touch;
};

// The instance's frames, drawn from and into its own parts (pacing/frame_gate.hpp).
inline void present_frame(UiInstance& ui) noexcept
{
  present_frame(ui, ui, ui, ui);
}

inline void present_frame_if_needed(UiInstance& ui) noexcept
{
  present_frame_if_needed(ui, ui, ui, ui);
}

} // namespace kelvorande
