// SPDX-License-Identifier: ISC
#include "host/lifecycle.hpp"

#include "host/event_drain.hpp"
#include "host/features.hpp"
#include "host/host_resize.hpp"
#include "host/instance_access.hpp"
#include "host/ports.hpp"
#include "host/scale.hpp"
#include "host/scale_option.hpp"
#include "input/drag.hpp"
#include "meters/meter_step.hpp"
#include "pacing/cycle_pacing.hpp"
#include "window/visibility.hpp"
#include "window/window.hpp"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <new>

namespace kelvorande {

std::atomic<UiInstance*> g_ui{ nullptr };
ThreadCreateFn           thread_create_fn = pthread_create;

namespace {

// Reverse order of creation; tolerates whatever a failed instantiation did not get to.
void release_instance(UiInstance* ui) noexcept
{
  release_window(*ui, *ui);
  if (ui->lock_inited) {
    pthread_mutex_destroy(&ui->lock);
  }
  UiInstance* self = ui;
  g_ui.compare_exchange_strong(self, nullptr, std::memory_order_relaxed);
  delete ui;
}

// One pump cycle; the caller holds `lock`. An idle call that comes too soon after the latest full
// cycle (idle_cycle_full) still delivers the writes and drains the events, so input stays
// immediate, but takes no meter step and draws nothing.
void run_cycle(UiInstance& ui, bool on_host_thread) noexcept
{
  if (on_host_thread) {
    ui.idle_seen = 1;
    deliver_pending_writes(ui); // before anything this cycle writes, so the order holds
  }
  if (relaxed_load(ui.quit) != 0) {
    return;
  }
  const int64_t start = monotonic_ns();
  const bool    full  = !on_host_thread || idle_cycle_full(start, ui.last_cycle_start_ns);
  ui.cycle_on_host    = on_host_thread ? 1 : 0;
  if (full) {
    meter_step(ui, start);
  }
  drain_events(ui);
  // The closing cycle draws even when short: no later cycle would show what its events did.
  if (full || relaxed_load(ui.quit) != 0) {
    if (update_visibility(ui, start)) {
      ui.frame_stale = 1;
    }
    present_frame_if_needed(ui);
  }
  // Send the frame now: otherwise it waits for the next cycle's poll, and the closing cycle's
  // frame would never reach the window at all.
  XFlush(ui.display);
  ui.cycle_on_host = 0;
  if (full) {
    ui.last_cycle_start_ns = start;
    ui.last_cycle_end_ns   = monotonic_ns();
  }
}

} // namespace

// Host thread.
LV2UI_Handle ui_instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* /*plugin_uri*/,
                            const char* /*bundle_path*/, LV2UI_Write_Function write_function,
                            LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features) noexcept
{
  auto* ui = new (std::nothrow) UiInstance{};
  if (ui == nullptr) {
    return nullptr;
  }
  ui->write_function = write_function;
  ui->controller     = controller;
  set_parameter_defaults(*ui);
  ui->parent     = find_parent(features);
  ui->touch      = find_touch(features);
  ui->meter_feed = find_instance_feed(features);

  if (!open_display(*ui)) {
    release_instance(ui);
    return nullptr;
  }
  const DeviceSize size =
    choose_scale(std::getenv("KELVORANDE_UI_SCALE"), find_scale_factor(features),
                 DisplayWidth(ui->display, ui->screen), DisplayHeight(ui->display, ui->screen));
  ui->scale = size.scale;
  if (!create_window(*ui, *ui, size.width, size.height)) {
    release_instance(ui);
    return nullptr;
  }
  pthread_mutex_init(&ui->lock, nullptr);
  ui->lock_inited = 1;
  g_ui.store(ui, std::memory_order_relaxed);
  if (widget != nullptr) {
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(ui->window));
  }
  XMapWindow(ui->display, ui->window);
  present_frame(*ui);
  // A GTK host asks its own connection about the widget right away: the window must exist on
  // the server before we return, not sit in our output buffer.
  XSync(ui->display, False);
  // Before the UI thread exists: the host sizes its container to the window on its own thread.
  tell_host_size(features, size.width, size.height);

  if (thread_create_fn(&ui->thread, nullptr, ui_thread, ui) == 0) {
    ui->thread_started = 1;
  }
  return ui;
}

// Host thread; no idle call is in progress.
void ui_cleanup(LV2UI_Handle handle) noexcept
{
  if (handle == nullptr) {
    return;
  }
  auto* ui = static_cast<UiInstance*>(handle);
  pthread_mutex_lock(&ui->lock);
  relaxed_store(ui->quit, 1);
  // The host is done with this UI: queued writes are dropped. A drag in progress ends its
  // gesture here, on the host's thread, unless the host has not even heard it begin.
  const bool begun_unheard = ui->pending.holds(drag_port(ui->drag_mode), HostCall::touch_grab);
  ui->pending.clear();
  if (begun_unheard) {
    ui->drag_mode = DRAG_NONE;
  }
  ui->cycle_on_host = 1; // this is the host's thread: the end goes out directly
  end_drag(*ui, port_sink(*ui));
  ui->meter_feed = {}; // the effect instance may go right after us
  pthread_mutex_unlock(&ui->lock);
  if (ui->thread_started) {
    pthread_join(ui->thread, nullptr);
  }
  release_instance(ui);
}

// Host thread.
int ui_idle(LV2UI_Handle handle) noexcept
{
  UiInstance* ui =
    handle != nullptr ? static_cast<UiInstance*>(handle) : g_ui.load(std::memory_order_relaxed);
  if (ui == nullptr) {
    return 1;
  }
  pump_and_draw(*ui, true);
  return relaxed_load(ui->quit);
}

// Private UI thread. It decides under `lock` whether its cycle is due, so an idle cycle that
// came meanwhile pushes it back; each pause is at most one gap, after which it looks at `quit`.
void* ui_thread(void* instance) noexcept
{
  auto* ui = static_cast<UiInstance*>(instance);
  while (relaxed_load(ui->quit) == 0) {
    pthread_mutex_lock(&ui->lock);
    int64_t wait = thread_wait_ns(monotonic_ns(), ui->last_cycle_end_ns);
    if (wait == 0) {
      run_cycle(*ui, false);
      wait = CYCLE_GAP_NS;
    }
    pthread_mutex_unlock(&ui->lock);
    const timespec pause{ 0, static_cast<long>(wait) };
    nanosleep(&pause, nullptr); // woken early, it just looks again
  }
  return nullptr;
}

// Either thread; holds `lock` for the whole cycle.
void pump_and_draw(UiInstance& ui, bool on_host_thread) noexcept
{
  pthread_mutex_lock(&ui.lock);
  run_cycle(ui, on_host_thread);
  pthread_mutex_unlock(&ui.lock);
}

} // namespace kelvorande
