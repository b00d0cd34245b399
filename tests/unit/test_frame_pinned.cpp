// SPDX-License-Identifier: ISC
// Pins the whole frame bit for bit: a hash of every pixel of two fixed states (the lively history
// at rest; the same with the bars filled, a line dragged and KeyPass on) at each scale, composited
// both four and eight columns at a time. A change to the drawing code that moves any pixel shows
// here; the reference comparison says whether it is still the right picture. After a deliberate
// change of the picture, the failure message gives the new hash to put in the table.
#include <gtest/gtest.h>

#include "lively_history.hpp"
#include "pixels.hpp"
#include "render/frame_scratch.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

using namespace kelvorande;
using test::OffscreenUi;

namespace {

uint64_t image_hash(cairo_surface_t* img)
{
  cairo_surface_flush(img);
  const unsigned char* data   = cairo_image_surface_get_data(img);
  const int            stride = cairo_image_surface_get_stride(img);
  const int            w      = cairo_image_surface_get_width(img);
  const int            h      = cairo_image_surface_get_height(img);
  uint64_t             hash   = 0xcbf29ce484222325ull; // FNV-1a over the visible bytes only
  for (int y = 0; y < h; ++y) {
    for (int i = 0; i < w * 4; ++i) {
      hash = (hash ^ data[static_cast<ptrdiff_t>(y) * stride + i]) * 0x100000001b3ull;
    }
  }
  return hash;
}

void set_busy_state(UiInstance& ui)
{
  ui.threshold_db = -30.0f;
  ui.amount_db    = 20.0f;
  ui.attack_ms    = 50.0f;
  ui.release_ms   = 900.0f;
  ui.keypass      = 1.0f;
  ui.key_level    = 0.5f;
  ui.out_level    = 0.37f;
  ui.gain         = 0.3f;
  ui.drag_mode    = DRAG_THRESHOLD;
}

} // namespace

TEST(FramePinned, EveryPixelAsPinned)
{
  struct Row {
    double   scale;
    bool     busy;
    uint64_t hash;
  };
  const Row rows[] = {
    { 1.0, false, 0x62d091041343cc81ull }, { 1.5, false, 0x72edecde42294f3aull },
    { 2.0, false, 0x7f385ea66eb22fabull }, { 3.0, false, 0x92f0b4f285aa3973ull },
    { 1.0, true, 0xcb23e0d48d606449ull },  { 1.5, true, 0x72659af4b1212f17ull },
    { 2.0, true, 0xc7b6718bfb92bb59ull },  { 3.0, true, 0xd897a25da84375efull },
  };
  for (const Row& r : rows) {
    for (const bool wide : { false, true }) {
      if (wide && !Rasterizer::wide_vectors_available()) {
        continue; // the other way is pinned all the same
      }
      SCOPED_TRACE(testing::Message() << "scale " << r.scale << (r.busy ? " busy" : " at rest")
                                      << (wide ? " eight columns" : " four columns"));
      OffscreenUi off(r.scale);
      test::fill_lively(off.ui);
      if (r.busy) {
        set_busy_state(off.ui);
      }
      off.render(); // makes the frame's scratch
      FrameScratch* fs = frame_scratch(off.ui);
      ASSERT_NE(fs, nullptr);
      fs->raster.use_wide_vectors(wide);
      off.render();
      const uint64_t got = image_hash(off.ui.img_surface);
      char           text[32];
      std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", got);
      EXPECT_EQ(got, r.hash) << "this frame hashes to " << text;
      EXPECT_FALSE(fs->raster.dropped_edges()) << "an outline lost edges";
    }
  }
}
