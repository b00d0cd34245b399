// SPDX-License-Identifier: ISC
// A fake LV2 host: loads the built UI module as a host does and records every port write and,
// when it offers the touch feature, every gesture call, in one sequence.
#pragma once

#include <X11/Xlib.h>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <lv2/ui/ui.h>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvorande::test {

// A port write, or a touch call (grab or release; size, format and value then 0).
enum class HostCallKind { write, grab, release };

struct RecordedWrite {
  uint32_t        port;
  uint32_t        size;
  uint32_t        format;
  float           value;
  std::thread::id thread;
  HostCallKind    kind = HostCallKind::write;
};

// The write and touch functions may be called from more than one thread, so the record is locked.
class WriteRecorder {
public:
  static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                    const void* buffer);
  static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed);
  // The touch feature's data, recording into this recorder.
  LV2UI_Touch*               touch_feature() { return &touch_; }
  std::vector<RecordedWrite> writes() const;
  void                       clear();

private:
  mutable std::mutex         mutex_;
  std::vector<RecordedWrite> writes_;
  LV2UI_Touch                touch_{ this, touch };
};

// dlopen + lv2ui_descriptor, as a host finds the UI.
struct UiModule {
  void*                       library    = nullptr;
  const LV2UI_Descriptor*     descriptor = nullptr;
  const LV2UI_Idle_Interface* idle       = nullptr;

  UiModule();
  ~UiModule();
};

// A feature list built from rows; entries keep their storage alive.
class Features {
public:
  Features&                 add(const char* uri, void* data);
  Features&                 parent(Window w);
  const LV2_Feature* const* get();

private:
  std::vector<LV2_Feature>        storage_;
  std::vector<const LV2_Feature*> pointers_;
};

// One UI instance made through the module's descriptor and released at the end of the scope.
class HostedUi {
public:
  HostedUi(const UiModule& module, WriteRecorder* recorder, const LV2_Feature* const* features,
           LV2UI_Widget* widget = nullptr);
  ~HostedUi();
  HostedUi(const HostedUi&)            = delete;
  HostedUi& operator=(const HostedUi&) = delete;

  LV2UI_Handle handle() const { return handle_; }
  Window       window() const { return window_; }
  int          idle() const { return module_.idle->idle(handle_); }
  void         port_event(uint32_t port, float value) const;
  void         release();

private:
  const UiModule& module_;
  LV2UI_Handle    handle_ = nullptr;
  Window          window_ = 0;
};

// Pumps the host's idle until done() holds, at most max_cycles times, 2 ms apart: calls that
// close together only deliver writes and drain events, and the UI's own pace takes the meter
// steps and draws the frames.
template<class Done>
bool idle_until(const HostedUi& ui, Done done, int max_cycles = 300)
{
  for (int i = 0; i < max_cycles; ++i) {
    ui.idle();
    if (done()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

} // namespace kelvorande::test
