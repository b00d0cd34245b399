// SPDX-License-Identifier: ISC
#include "fake_host.hpp"

#include "module_loader.hpp"

#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace kelvorande::test {

// Plays an LV2 host for the tests: it loads the UI module, builds the feature list, runs an
// instance and logs the calls that come back. HostedUi hands WriteRecorder::write to the UI with
// the recorder as controller, so the static callbacks cast that pointer back to reach the record.
// Writes and touches share one vector under one mutex. The UiModule must outlive its HostedUi,
// whose cleanup calls through the descriptor.
void WriteRecorder::write(LV2UI_Controller controller, uint32_t port, uint32_t size,
                          uint32_t format, const void* buffer)
{
  auto* self  = static_cast<WriteRecorder*>(controller);
  float value = 0;
  // A buffer of another size is still recorded, with its real size and value 0.
  if (size == sizeof value && buffer != nullptr) {
    std::memcpy(&value, buffer, sizeof value);
  }
  std::lock_guard<std::mutex> guard(self->mutex_);
  self->writes_.push_back({ port, size, format, value, std::this_thread::get_id() });
}

void WriteRecorder::touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
  auto*                       self = static_cast<WriteRecorder*>(handle);
  std::lock_guard<std::mutex> guard(self->mutex_);
  self->writes_.push_back({ port, 0, 0, 0.0f, std::this_thread::get_id(),
                            grabbed ? HostCallKind::grab : HostCallKind::release });
}

std::vector<RecordedWrite> WriteRecorder::writes() const
{
  std::lock_guard<std::mutex> guard(mutex_);
  return writes_;
}

void WriteRecorder::clear()
{
  std::lock_guard<std::mutex> guard(mutex_);
  writes_.clear();
}

UiModule::UiModule()
{
  descriptor =
    require_descriptor<LV2UI_Descriptor>(KELVORANDE_UI_MODULE, "lv2ui_descriptor", &library);
  idle =
    static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
}

UiModule::~UiModule()
{
  dlclose(library);
}

Features& Features::add(const char* uri, void* data)
{
  storage_.reserve(16);
  // Only the pointers are stored, so uri and data must outlive the use of the list.
  storage_.push_back(LV2_Feature{ uri, data });
  return *this;
}

Features& Features::parent(Window w)
{
  return add(LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(w)));
}

// The pointers lead into storage_, so call this after the last add: a row that outgrows the
// reserved 16 moves the others.
const LV2_Feature* const* Features::get()
{
  pointers_.clear();
  for (const auto& f : storage_) {
    pointers_.push_back(&f);
  }
  pointers_.push_back(nullptr);
  return pointers_.data();
}

HostedUi::HostedUi(const UiModule& module, WriteRecorder* recorder,
                   const LV2_Feature* const* features, LV2UI_Widget* widget)
  : module_(module)
{
  LV2UI_Widget w = widget != nullptr ? *widget : nullptr; // untouched when instantiation fails
  handle_        = module.descriptor->instantiate(
    module.descriptor, "urn:kelvorande-lv2:ducker", "/nonexistent/",
    recorder != nullptr ? WriteRecorder::write : nullptr, recorder, &w, features);
  window_ = static_cast<Window>(reinterpret_cast<uintptr_t>(w));
  if (widget != nullptr) {
    *widget = w;
  }
}

HostedUi::~HostedUi()
{
  release();
}

void HostedUi::port_event(uint32_t port, float value) const
{
  module_.descriptor->port_event(handle_, port, sizeof value, 0, &value);
}

// Nulling the handle lets a test release early: the destructor's own call then finds nothing to
// clean up.
void HostedUi::release()
{
  if (handle_ != nullptr) {
    module_.descriptor->cleanup(handle_);
    handle_ = nullptr;
  }
}

} // namespace kelvorande::test
