// SPDX-License-Identifier: ISC
// Tests that our frame path allocates nothing once the first frame is drawn: a counting malloc
// in this binary sees every allocation on the drawing thread and tells ours (made from code in
// this executable, which holds the UI's objects) from the libraries' by the caller's address.
// Off screen with every element in every state, and as whole pump cycles on a window
// (presentation, event drain, meter port events and meter step included). The libraries' own
// count is reported: cairo 1.16 takes two small blocks for every text it composites (its
// per-operation source and clip objects), whatever the caller does. The effect's run() and its
// meters' hand-over to the UI allocate nothing at all and take no lock, nor does its mixer-strip
// picture at a size it drew before.
#include "fake_effect.hpp"
#include "host/instance.hpp"
#include "host/lifecycle.hpp"
#include "host/ports.hpp"
#include "instance_meters.hpp"
#include "pixels.hpp"
#include "private_shm.hpp"
#include "render/draw.hpp"
#include "state/history.hpp"
#include "strip_display_abi.hpp"
#include "xvfb.hpp"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <link.h>
#include <new>
#include <pthread.h>
#include <string>

#if defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#    define KELVORANDE_MALLOC_TAKEN 1
#  endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define KELVORANDE_MALLOC_TAKEN 1
#endif
#if defined(__GLIBC__) && !defined(KELVORANDE_MALLOC_TAKEN)
#  define KELVORANDE_COUNT_MALLOC 1
#endif

namespace {

thread_local bool counting = false; // only the drawing thread, only while it draws
std::atomic<long> ours{ 0 }, theirs{ 0 }, locks{ 0 };

// The executable's code: the test, the support library and every object of the UI.
struct CodeRange {
  uintptr_t lo, hi;
};
CodeRange own_code[8];
int       own_ranges = 0;

int note_own_code(dl_phdr_info* info, size_t, void*)
{
  if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
    return 0; // a shared library
  }
  for (int i = 0; i < info->dlpi_phnum && own_ranges < 8; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X) != 0) {
      own_code[own_ranges++] = { info->dlpi_addr + ph.p_vaddr,
                                 info->dlpi_addr + ph.p_vaddr + ph.p_memsz };
    }
  }
  return 1; // the executable comes first
}

[[gnu::always_inline]] inline void count(const void* caller)
{
  if (!counting) {
    return;
  }
  const auto at = reinterpret_cast<uintptr_t>(caller);
  for (int i = 0; i < own_ranges; ++i) {
    if (at >= own_code[i].lo && at < own_code[i].hi) {
      ours.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  theirs.fetch_add(1, std::memory_order_relaxed);
}

struct Allocations {
  long ours, theirs, locks;
};

// Allocations made while `body` runs on this thread.
template<class F>
Allocations allocations_in(F&& body)
{
  if (own_ranges == 0) {
    dl_iterate_phdr(note_own_code, nullptr);
  }
  ours     = 0;
  theirs   = 0;
  locks    = 0;
  counting = true;
  body();
  counting = false;
  return { ours.load(), theirs.load(), locks.load() };
}

} // namespace

#if KELVORANDE_COUNT_MALLOC
// The C library's own allocator under its internal names. operator new is replaced here too, so
// that our code's `new` is seen as ours rather than as the C++ library's.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void  __libc_free(void*);

void* malloc(size_t n)
{
  count(__builtin_return_address(0));
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size)
{
  count(__builtin_return_address(0));
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n)
{
  count(__builtin_return_address(0));
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n)
{
  count(__builtin_return_address(0));
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n)
{
  count(__builtin_return_address(0));
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n)
{
  count(__builtin_return_address(0));
  *out = __libc_memalign(alignment, n);
  return *out != nullptr ? 0 : ENOMEM;
}
void free(void* p)
{
  __libc_free(p);
}

// Mutexes, counted like the allocations, from whichever code takes them; the C library's own
// functions under the names it keeps for older programs.
int __pthread_mutex_lock(pthread_mutex_t*);
int __pthread_mutex_trylock(pthread_mutex_t*);
__asm__(".symver __pthread_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver __pthread_mutex_trylock, __pthread_mutex_trylock@GLIBC_2.2.5");
int pthread_mutex_lock(pthread_mutex_t* m)
{
  if (counting) {
    locks.fetch_add(1, std::memory_order_relaxed);
  }
  return __pthread_mutex_lock(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m)
{
  if (counting) {
    locks.fetch_add(1, std::memory_order_relaxed);
  }
  return __pthread_mutex_trylock(m);
}
}

void* operator new(size_t n)
{
  count(__builtin_return_address(0));
  if (void* p = __libc_malloc(n != 0 ? n : 1)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](size_t n)
{
  return operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
  count(__builtin_return_address(0));
  return __libc_malloc(n != 0 ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
  count(__builtin_return_address(0));
  return __libc_malloc(n != 0 ? n : 1);
}
void operator delete(void* p) noexcept
{
  __libc_free(p);
}
void operator delete[](void* p) noexcept
{
  __libc_free(p);
}
void operator delete(void* p, size_t) noexcept
{
  __libc_free(p);
}
void operator delete[](void* p, size_t) noexcept
{
  __libc_free(p);
}
#endif

using namespace kelvorande;

namespace {

void require_counting()
{
#if !KELVORANDE_COUNT_MALLOC
  GTEST_SKIP() << "allocations are not counted here (a sanitizer owns malloc, or not glibc)";
#endif
}

// Lively levels with noise, so every part of the history is drawn.
void fill_busy(UiInstance& ui, int shift)
{
  for (int i = 0; i < HISTORY_LEN; ++i) {
    const int   j = i + shift;
    const float key =
      static_cast<float>(std::exp(-(j % 30) / 5.0)) * (1.0f + 0.03f * static_cast<float>(j % 7));
    history_push(ui, key, static_cast<float>((j % 30) < 14 ? 15 : 3),
                 0.25f + 0.01f * static_cast<float>(j % 5),
                 0.1f + 0.01f * static_cast<float>(j % 3));
  }
}

// A frame's worth of changes: every knob, the button, the bars, the dragged line.
void vary(UiInstance& ui, int k)
{
  ui.threshold_db = -70.0f + static_cast<float>(k % 7) * 10.0f;
  ui.amount_db    = static_cast<float>(k % 5) * 12.0f;
  ui.attack_ms    = 1.0f + static_cast<float>(k % 3) * 90.0f;
  ui.release_ms   = 20.0f + static_cast<float>(k % 4) * 600.0f;
  ui.keypass      = (k & 1) != 0 ? 1.0f : 0.0f;
  ui.key_level    = static_cast<float>(k % 6) / 5.0f;
  ui.out_level    = static_cast<float>(k % 4) / 3.0f;
  ui.gain         = 0.01f + static_cast<float>(k % 5) * 0.2f;
  ui.drag_mode    = k % 3;
  fill_busy(ui, k);
}

int refuse_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
  return EAGAIN; // the test runs every cycle itself
}

void ignore_write(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

} // namespace

TEST(FrameAllocations, OffScreenFramesAllocateNothingAfterTheFirst)
{
  require_counting();
  for (const double scale : { 1.0, 2.0 }) {
    SCOPED_TRACE(scale);
    test::OffscreenUi off(scale);
    for (int k = 0; k < 12; ++k) { // the first frames: scratch, fonts, every glyph
      vary(off.ui, k);
      off.render();
    }
    const Allocations n = allocations_in([&] {
      for (int k = 0; k < 24; ++k) {
        vary(off.ui, k);
        off.render();
      }
    });
    EXPECT_EQ(n.ours, 0);
    RecordProperty("library_allocations_per_frame_scale_" + std::to_string(static_cast<int>(scale)),
                   std::to_string(n.theirs / 24));
  }
}

TEST(FrameAllocations, PumpCyclesOnAWindowAllocateNothingAfterTheFirst)
{
  require_counting();
  setenv("KELVORANDE_UI_SCALE", "2", 1);
  thread_create_fn    = refuse_thread;
  LV2UI_Widget widget = nullptr;
  auto*        ui     = static_cast<UiInstance*>(
    ui_instantiate(nullptr, "", "", ignore_write, nullptr, &widget, nullptr));
  thread_create_fn = pthread_create;
  unsetenv("KELVORANDE_UI_SCALE");
  ASSERT_NE(ui, nullptr);
  for (int k = 0; k < 12; ++k) {
    vary(*ui, k);
    pump_and_draw(*ui, false);
  }
  XSync(ui->display, False);
  const Allocations n = allocations_in([&] {
    for (int k = 0; k < 24; ++k) {
      vary(*ui, k);
      if (k >= 12) { // the meters from port events, as out of process, from here on
        const float level = static_cast<float>(k % 6) / 5.0f;
        ui_port_event(ui, PORT_KEY_LEVEL, sizeof level, 0, &level);
        ui_port_event(ui, PORT_SOURCE_LEVEL, sizeof level, 0, &level);
      }
      pump_and_draw(*ui, false);
    }
  });
  EXPECT_EQ(n.ours, 0);
  RecordProperty("library_allocations_per_cycle", std::to_string(n.theirs / 24));
  ui_cleanup(ui);
}

// The effect's audio thread: run() with every meter (ports, file, the UI's hand-over, the
// mixer strip's steps and its redraw requests), a UI's read of its instance and the host's render
// of the strip at sizes within the first in between, at any block size. Nothing allocated by
// anyone, no mutex.
TEST(EffectAllocations, RunAndTheMeterHandOverAllocateAndLockNothing)
{
  require_counting();
  REQUIRE_PRIVATE_SHM(); // the effect writes the meter file
  using namespace kelvorande::ducker;
  test::EffectModule    module;
  int                   requests = 0;
  StripDisplayQueueDraw queue_draw{ &requests, [](void* n) { ++*static_cast<int*>(n); } };
  test::Features        features;
  features.add(STRIP_DISPLAY_QUEUE_DRAW_URI, &queue_draw);
  test::HostedEffect fx(module, 48000.0, 4096, features.get());
  const auto*        meters = static_cast<const InstanceMetersInterface*>(
    module.descriptor->extension_data(INSTANCE_METERS_URI));
  const auto* strip = static_cast<const StripDisplayInterface*>(
    module.descriptor->extension_data(STRIP_DISPLAY_INTERFACE_URI));
  ASSERT_NE(meters, nullptr);
  ASSERT_NE(strip, nullptr);
  fx.set_inputs(0.5f, 0.8f);
  fx.run();
  ASSERT_NE(strip->render(fx.handle(), 300, 100), nullptr); // the largest picture first
  MeterSnapshot     got{};
  const Allocations n = allocations_in([&] {
    for (uint32_t k = 0; k < 200; ++k) {
      fx.set_inputs(0.5f, (k % 7) == 0 ? 0.9f : 0.0f);
      fx.run(1 + (k * 97) % 4096);
      if (k % 3 == 0) {
        meters->read(fx.handle(), &got);
      }
      if (k % 5 == 0) {
        strip->render(fx.handle(), 40 + (k * 13) % 261, 100);
      }
    }
  });
  EXPECT_EQ(n.ours + n.theirs, 0);
  EXPECT_EQ(n.locks, 0);
  EXPECT_GT(requests, 0);
}
