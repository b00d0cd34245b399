// SPDX-License-Identifier: ISC
// Pins the frame's shapes bit for bit: a hash of every pixel of two fixed states (the lively
// history at rest; the same with the bars filled, a line dragged and KeyPass on) at each scale,
// composited both four and eight columns at a time, drawn without text. The shapes are ours alone,
// so the hash holds on any machine; the text is cairo's and the fonts', so it is checked against
// cairo itself instead: the whole frame must be the text as cairo draws it over those shapes.
// A change to the drawing code that moves any pixel of a shape shows here; the reference
// comparison says whether it is still the right picture. After a deliberate change of the
// picture, the failure message gives the new hash to put in the table.
#include <gtest/gtest.h>

#include "lively_history.hpp"
#include "pixels.hpp"
#include "render/frame_scratch.hpp"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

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

// 0x00RRGGBB of every pixel, row by row.
std::vector<uint32_t> image_pixels(cairo_surface_t* img)
{
  cairo_surface_flush(img);
  const int             w      = cairo_image_surface_get_width(img);
  const int             h      = cairo_image_surface_get_height(img);
  const unsigned char*  data   = cairo_image_surface_get_data(img);
  const int             stride = cairo_image_surface_get_stride(img);
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      out.push_back(row[x] & 0x00ffffffu);
    }
  }
  return out;
}

// How many pixels the text covers, and how many of them the frame does not show as the text
// composited over its shapes. Over black the text gives its colour times its coverage, over white
// that plus what it leaves of the white, so over a shape pixel it gives black + (white - black) *
// shape, within a unit or two of rounding. A shape drawn after the text (the bars' tracks, over the
// edge of the "last 10 s" caption) covers a few.
struct TextCheck {
  int covered = 0, wrong = 0;
};
TextCheck text_over_shapes(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& shapes,
                           const std::vector<uint32_t>& over_black,
                           const std::vector<uint32_t>& over_white)
{
  TextCheck c;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (over_black[i] == 0x000000u && over_white[i] == 0xffffffu) {
      if (frame[i] != shapes[i]) {
        ++c.wrong; // the frame differs from its shapes where no text is
      }
      continue;
    }
    ++c.covered;
    for (const int shift : { 16, 8, 0 }) {
      auto         ch   = [&](const std::vector<uint32_t>& v) { return (v[i] >> shift) & 0xffu; };
      const double want = ch(over_black) + (static_cast<double>(ch(over_white)) - ch(over_black)) *
                                             ch(shapes) / 255.0;
      if (std::fabs(want - ch(frame)) > 2.0) {
        ++c.wrong;
        break;
      }
    }
  }
  return c;
}

// The frame without its text: the shapes go straight into the image, past cairo, and an empty
// clip keeps cairo from drawing anything.
void render_without_text(OffscreenUi& off)
{
  cairo_save(off.ui.img_cr);
  cairo_new_path(off.ui.img_cr);
  cairo_rectangle(off.ui.img_cr, 0, 0, 0, 0);
  cairo_clip(off.ui.img_cr);
  off.render();
  cairo_restore(off.ui.img_cr);
}

// Only the frame's text, as cairo draws it over a plain image of `under`: the painter reaches no
// pixels through a view of the image (a subsurface), so it draws no shapes.
std::vector<uint32_t> text_only(OffscreenUi& off, uint32_t under)
{
  const int        w     = cairo_image_surface_get_width(off.ui.img_surface);
  const int        h     = cairo_image_surface_get_height(off.ui.img_surface);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_t* view  = cairo_surface_create_for_rectangle(image, 0, 0, w, h);
  cairo_t*         cr    = cairo_create(view);
  cairo_set_source_rgb(cr, ((under >> 16) & 0xff) / 255.0, ((under >> 8) & 0xff) / 255.0,
                       (under & 0xff) / 255.0);
  cairo_paint(cr);
  cairo_scale(cr, off.ui.scale, off.ui.scale);
  cairo_t* const frame_cr = off.ui.img_cr;
  off.ui.img_cr           = cr;
  off.render();
  off.ui.img_cr = frame_cr;
  cairo_destroy(cr);
  cairo_surface_destroy(view);
  std::vector<uint32_t> pixels = image_pixels(image);
  cairo_surface_destroy(image);
  return pixels;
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
    { 1.0, false, 0x60e44d699f0603e3ull }, { 1.5, false, 0x481edde3ebaf08bdull },
    { 2.0, false, 0x03c3c4527a0d1382ull }, { 3.0, false, 0xb88e366817665868ull },
    { 1.0, true, 0x3a992fe8ff5837a0ull },  { 1.5, true, 0x36dea54f05c64186ull },
    { 2.0, true, 0x73352e2b7761e482ull },  { 3.0, true, 0x236b9a17e637dd7cull },
  };
  for (const Row& r : rows) {
    for (const bool wide : { false, true }) {
      if (wide && !Rasterizer::wide_vectors_available()) {
        continue; // the other way is pinned all the same
      }
      SCOPED_TRACE(testing::Message() << "scale " << r.scale << (r.busy ? " busy" : " at rest")
                                      << (wide ? " eight columns" : " four columns"));
      OffscreenUi off(r.scale);
      fill_lively(off.ui);
      if (r.busy) {
        set_busy_state(off.ui);
      }
      off.render(); // makes the frame's scratch
      FrameScratch* fs = frame_scratch(off.ui);
      ASSERT_NE(fs, nullptr);
      fs->raster.use_wide_vectors(wide);
      render_without_text(off);
      const uint64_t got = image_hash(off.ui.img_surface);
      char           text[32];
      std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", got);
      EXPECT_EQ(got, r.hash) << "these shapes hash to " << text;
      EXPECT_FALSE(fs->raster.dropped_edges()) << "an outline lost edges";
      if (wide) {
        continue; // the text is cairo's either way
      }
      const std::vector<uint32_t> shapes = image_pixels(off.ui.img_surface);
      off.render();
      const std::vector<uint32_t> frame = image_pixels(off.ui.img_surface);
      const TextCheck             drawn =
        text_over_shapes(frame, shapes, text_only(off, 0x000000u), text_only(off, 0xffffffu));
      EXPECT_GT(drawn.covered, 2000) << "the frame has its text";
      EXPECT_LE(drawn.wrong, drawn.covered / 100) << "of " << drawn.covered << " text pixels";
    }
  }
}
