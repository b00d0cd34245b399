// SPDX-License-Identifier: ISC
// Tests the effect's mixer-strip display as a host with mixer strips uses it, through the built
// module: render() at every size a host may offer, before the first block too; the picture shows a
// loud key's ducking in its newest columns and lets it go after silence, each instance its own;
// queue_draw asked for at a bounded rate while the picture changes and never while it stays bare;
// run() and render() at once on two threads.
#include "fake_effect.hpp"
#include "fake_host.hpp"
#include "private_shm.hpp"

#include "strip_display.hpp"
#include "strip_picture.hpp"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace kelvorande;
using namespace kelvorande::ducker;
using kelvorande::test::Features;
using kelvorande::test::HostedEffect;

namespace {

constexpr double RATE = 48000.0;

// Blocks of HostedEffect::FRAMES at RATE for about `seconds` of audio.
int blocks_for(double seconds)
{
  return static_cast<int>(std::lround(seconds * RATE / HostedEffect::FRAMES));
}

void run_for(HostedEffect& fx, double seconds)
{
  for (int i = blocks_for(seconds); i > 0; --i) {
    fx.run();
  }
}

// Pixels of `colour` in columns x0 .. x1 - 1 of the picture.
int pixels_of(const StripDisplaySurface& s, int x0, int x1, uint32_t colour)
{
  int n = 0;
  for (int y = 0; y < s.height; ++y) {
    const auto* row =
      reinterpret_cast<const uint32_t*>(s.data + static_cast<ptrdiff_t>(y) * s.stride);
    for (int x = x0; x < x1; ++x) {
      n += row[x] == colour;
    }
  }
  return n;
}

// The host's side of queue_draw: counts the requests.
struct DrawRequests {
  std::atomic<int>      count{ 0 };
  StripDisplayQueueDraw feature{ this,
                                 [](void* self) { ++static_cast<DrawRequests*>(self)->count; } };
  Features              features;

  DrawRequests() { features.add(STRIP_DISPLAY_QUEUE_DRAW_URI, &feature); }
  int take() { return count.exchange(0); }
};

class StripDisplayModule : public ::testing::Test {
protected:
  void SetUp() override
  {
    REQUIRE_PRIVATE_SHM(); // the effect publishes its meters in the shared file
    display_ = static_cast<const StripDisplayInterface*>(
      module_.descriptor->extension_data(STRIP_DISPLAY_INTERFACE_URI));
    ASSERT_NE(display_, nullptr);
    ASSERT_NE(display_->render, nullptr);
  }

  const StripDisplaySurface* render(const HostedEffect& fx, uint32_t width, uint32_t max_height)
  {
    return display_->render(fx.handle(), width, max_height);
  }

  test::EffectModule           module_;
  const StripDisplayInterface* display_ = nullptr;
};

} // namespace

TEST_F(StripDisplayModule, RendersAtEverySizeAHostOffersNoLargerThanAsked)
{
  struct Row {
    uint32_t width, max_height;
    int      height; // what the picture takes: half the width, at least 1, at most asked
  };
  // Growing and shrinking, so that each buffer is reused and outgrown; Ardour's mixer strip asks
  // for 80 x 80.
  const Row    rows[] = { { 1, 1, 1 },     { 60, 30, 30 },     { 300, 100, 100 }, { 2, 5, 1 },
                          { 40, 100, 20 }, { 60, 10, 10 },     { 80, 80, 40 },    { 300, 20, 20 },
                          { 100, 1, 1 },   { 300, 1000, 150 }, { 299, 200, 149 } };
  HostedEffect fx(module_);
  for (const bool ducking : { false, true }) {
    SCOPED_TRACE(ducking ? "ducking" : "before the first block");
    if (ducking) {
      fx.set_inputs(0.5f, 0.8f);
      run_for(fx, 1.0);
    }
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.width << " x " << r.max_height);
      const StripDisplaySurface* s = render(fx, r.width, r.max_height);
      ASSERT_NE(s, nullptr);
      ASSERT_NE(s->data, nullptr);
      EXPECT_EQ(s->width, static_cast<int>(r.width));
      EXPECT_EQ(s->height, r.height);
      EXPECT_GE(s->stride, s->width * 4);
      const int bare = pixels_of(*s, 0, s->width, strip_argb_well());
      if (!ducking) {
        EXPECT_EQ(bare, s->width * s->height) << "nothing to show yet";
      }
    }
  }
  EXPECT_LE(render(fx, 100000, 100000)->width, StripDisplay::MAX_WIDTH) << "a sane limit";
  EXPECT_EQ(render(fx, 0, 30), nullptr);
  EXPECT_EQ(render(fx, 30, 0), nullptr);
  EXPECT_EQ(display_->render(nullptr, 60, 30), nullptr);
}

TEST_F(StripDisplayModule, ShowsALoudKeysDuckingAndLetsItGoEachInstanceItsOwn)
{
  HostedEffect keyed(module_);
  HostedEffect plain(module_);
  keyed.set_inputs(0.5f, 0.8f);
  plain.set_inputs(0.5f, 0.0f);
  for (int i = blocks_for(2.0); i > 0; --i) {
    keyed.run();
    plain.run();
  }
  const uint32_t gr = strip_argb_gr();
  for (const uint32_t width : { 40u, 60u, 300u }) {
    SCOPED_TRACE(width);
    const StripDisplaySurface* s = render(keyed, width, 100);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(pixels_of(*s, s->width - 2, s->width, gr), 0) << "the newest columns";
    s = render(plain, width, 100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pixels_of(*s, 0, s->width, gr), 0) << "the unkeyed instance";
  }

  keyed.set_inputs(0.5f, 0.0f);
  run_for(keyed, 3.0);
  for (const uint32_t width : { 40u, 60u, 300u }) {
    SCOPED_TRACE(width);
    const StripDisplaySurface* s = render(keyed, width, 100);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pixels_of(*s, s->width / 2, s->width, gr), 0) << "the newest half after 3 s";
    EXPECT_GT(pixels_of(*s, 0, s->width / 5, gr), 0) << "the ducking of 3 to 4 s ago";
  }
}

TEST_F(StripDisplayModule, AsksForRedrawsAtABoundedRateWhileThePictureChangesOnly)
{
  DrawRequests host;
  HostedEffect fx(module_, RATE, HostedEffect::FRAMES, host.features.get());
  fx.set_inputs(0.5f, 0.0f);
  run_for(fx, 3.0);
  EXPECT_EQ(host.take(), 0) << "silent from the start";

  fx.set_inputs(0.5f, 0.8f);
  run_for(fx, 5.0);
  const int ducking = host.take();
  EXPECT_LE(ducking, 5 * 31) << "at most about 30 a second";
  EXPECT_GE(ducking, 5 * 20) << "the picture scrolls";

  // The picture changes until the ducking has scrolled out of it: the release's tail (a 200 ms
  // time constant, below 0.01 dB after 1.3 s) and the picture's four seconds after it.
  fx.set_inputs(0.5f, 0.0f);
  run_for(fx, 6.0);
  EXPECT_GT(host.take(), 0);
  run_for(fx, 3.0);
  EXPECT_EQ(host.take(), 0) << "silent and recovered";

  // Long blocks: still one request a block at most.
  HostedEffect long_blocks(module_, RATE, 8192, host.features.get());
  long_blocks.set_inputs(0.5f, 0.8f);
  for (int i = 0; i < 10; ++i) {
    long_blocks.run();
  }
  EXPECT_EQ(host.take(), 10);
}

// A host whose feature carries no function is a host without it; render() answers all the same.
TEST_F(StripDisplayModule, AFeatureWithoutAFunctionIsNoFeature)
{
  StripDisplayQueueDraw empty{ nullptr, nullptr };
  Features              features;
  features.add(STRIP_DISPLAY_QUEUE_DRAW_URI, &empty).add(STRIP_DISPLAY_QUEUE_DRAW_URI, nullptr);
  HostedEffect fx(module_, RATE, HostedEffect::FRAMES, features.get());
  fx.set_inputs(0.5f, 0.8f);
  run_for(fx, 1.0);
  const StripDisplaySurface* s = render(fx, 60, 30);
  ASSERT_NE(s, nullptr);
  EXPECT_GT(pixels_of(*s, s->width - 2, s->width, strip_argb_gr()), 0);
}

// The host's audio thread runs blocks while its GUI thread renders, as Ardour and Carla do; under
// ThreadSanitizer any access the two share without an atomic fails the test.
TEST_F(StripDisplayModule, RunAndRenderOnTwoThreadsAtOnce)
{
  constexpr long    RENDERS = 3000;
  DrawRequests      host;
  HostedEffect      fx(module_, RATE, HostedEffect::FRAMES, host.features.get());
  std::atomic<bool> stop{ false };
  std::thread       audio([&] {
    for (long i = 0; !stop.load(); ++i) {
      const bool keyed = (i / 40) % 2 == 0; // about 0.2 s on, 0.2 s off
      fx.set_inputs(0.5f, keyed ? 0.8f : 0.0f);
      fx.run();
    }
  });
  long              failed = 0, showing = 0;
  for (long i = 0; i < RENDERS; ++i) {
    const auto                 width = static_cast<uint32_t>(40 + (i * 37) % 260);
    const StripDisplaySurface* s     = render(fx, width, 100);
    if (s == nullptr || s->width != static_cast<int>(width)) {
      ++failed;
      continue;
    }
    showing += pixels_of(*s, 0, s->width, strip_argb_gr()) > 0;
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(failed, 0) << "of " << RENDERS << " renders";
  EXPECT_GT(showing, 0);
  EXPECT_GT(host.take(), 0);
}
