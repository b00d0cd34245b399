// SPDX-License-Identifier: ISC
// Creating and releasing UI instances, the UI thread, idle and the pump cycle.
#pragma once

#include "host/instance.hpp"

#include <atomic>
#include <lv2/ui/ui.h>

namespace kelvorande {

// The most recently instantiated instance; served when the host idles with a null handle.
extern std::atomic<UiInstance*> g_ui;

// Seam: how the UI thread is started (tests make it fail). Same contract as pthread_create.
using ThreadCreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
extern ThreadCreateFn thread_create_fn;

LV2UI_Handle ui_instantiate(const LV2UI_Descriptor* descriptor, const char* plugin_uri,
                            const char* bundle_path, LV2UI_Write_Function write_function,
                            LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features) noexcept;
void         ui_cleanup(LV2UI_Handle handle) noexcept;
int          ui_idle(LV2UI_Handle handle) noexcept;

// Body of the instance's private UI thread: a cycle whenever 16 ms have passed since the latest
// cycle of either thread (thread_wait_ns), until `quit` is set.
void* ui_thread(void* instance) noexcept;

// One pump cycle. `on_host_thread` is true for the host's idle call, whose cycle first delivers
// the writes that the private thread queued and then writes directly.
void pump_and_draw(UiInstance& ui, bool on_host_thread) noexcept;

} // namespace kelvorande
