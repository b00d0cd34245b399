// SPDX-License-Identifier: ISC
// Tests the readouts as drawn into the off-screen image at scales 1, 1.5 and 2: each one is its
// text as cairo draws it alone, centred in its place, in the highlight colour for the knob (or the
// line) being dragged; the smallest of them is as tall as the knob captions; and a frame that the
// frame key calls the same as another draws the same readouts.
#include "pixels.hpp"

#include "pacing/frame_key.hpp"
#include "render/canvas.hpp"
#include "render/readouts.hpp"
#include "state/history.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace kelvorande;
using kelvorande::test::OffscreenUi;

namespace {

constexpr float  NaN      = std::numeric_limits<float>::quiet_NaN();
constexpr float  Inf      = std::numeric_limits<float>::infinity();
constexpr double SCALES[] = { 1.0, 1.5, 2.0 };

// Where the readouts may ink, in logical units: under each knob's caption down to the next row (or
// the KeyPass button), and the panel below the KeyPass caption.
struct Box {
  double x0, y0, x1, y1;
};
Box knob_value_box(int i)
{
  const double cx = KNOB_CX[i & 1], cy = KNOB_CY[i >> 1];
  return Box{ cx - 29.0, cy + KNOB_RADIUS + 14.0, std::min(cx + 29.0, PANEL_X + PANEL_W),
              i < 2 ? KNOB_CY[1] - KNOB_RADIUS - 1.0 : BUTTON_Y - 1.0 };
}
constexpr Box GR_BOX{ PANEL_X + 1.0, 244.0, PANEL_X + PANEL_W - 1.0, PANEL_Y + PANEL_H - 1.0 };

struct Expected {
  const char* knobs[KNOB_COUNT];
  int         highlighted; // the knob whose value is in the highlight colour, -1: none
  const char* gr_now;
  const char* gr_deepest;
};

// The frame as it should be: the frame itself, with the readouts' places cleared to the panel and
// the expected texts drawn there by cairo alone, each centred by its measured extent.
cairo_surface_t* expected_frame(OffscreenUi& off, const Expected& e)
{
  cairo_surface_t* frame = off.ui.img_surface;
  cairo_surface_flush(frame);
  cairo_surface_t* img =
    cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(frame),
                               cairo_image_surface_get_height(frame));
  cairo_t* cr = cairo_create(img);
  cairo_set_source_surface(cr, frame, 0, 0);
  cairo_paint(cr);
  cairo_scale(cr, off.ui.scale, off.ui.scale);
  cairo_set_source_rgb(cr, COL_PANEL.r, COL_PANEL.g, COL_PANEL.b);
  for (int i = 0; i < KNOB_COUNT; ++i) {
    const Box b = knob_value_box(i);
    cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  }
  cairo_rectangle(cr, GR_BOX.x0, GR_BOX.y0, GR_BOX.x1 - GR_BOX.x0, GR_BOX.y1 - GR_BOX.y0);
  cairo_fill(cr);
  auto centred = [cr](const std::string& text, double cx, double y, double size, Rgb colour) {
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, y);
    cairo_show_text(cr, text.c_str());
  };
  for (int i = 0; i < KNOB_COUNT; ++i) {
    centred(e.knobs[i], KNOB_CX[i & 1], KNOB_CY[i >> 1] + KNOB_RADIUS + 13 + 14, 10,
            i == e.highlighted ? COL_HIGHLIGHT : COL_TEXT);
  }
  centred("GR", 830, 276, 10, COL_GR);
  centred(e.gr_now, 830, 304, 20, COL_HIGHLIGHT);
  centred(std::string("max ") + e.gr_deepest, 830, 324, 10, COL_TEXT);
  cairo_destroy(cr);
  return img;
}

// Pixels of the box that differ between the two images by more than a unit or two of rounding.
int differing_pixels(cairo_surface_t* a, cairo_surface_t* b, Box box, double scale)
{
  int wrong = 0;
  for (int y = static_cast<int>(box.y0 * scale); y < static_cast<int>(box.y1 * scale); ++y) {
    for (int x = static_cast<int>(box.x0 * scale); x < static_cast<int>(box.x1 * scale); ++x) {
      const uint32_t pa = test::image_pixel(a, x, y), pb = test::image_pixel(b, x, y);
      for (const int shift : { 16, 8, 0 }) {
        if (std::abs(static_cast<int>((pa >> shift) & 0xffu) -
                     static_cast<int>((pb >> shift) & 0xffu)) > 2) {
          ++wrong;
          break;
        }
      }
    }
  }
  return wrong;
}

// Inked height, in device pixels, of what is mostly covered by text inside the box (given in
// logical units): every channel more than half way from the panel to the text colour.
int inked_height(cairo_surface_t* img, Box box, double scale)
{
  int top = 1 << 30, bottom = -1;
  for (int y = static_cast<int>(box.y0 * scale); y < static_cast<int>(box.y1 * scale); ++y) {
    for (int x = static_cast<int>(box.x0 * scale); x < static_cast<int>(box.x1 * scale); ++x) {
      if (!test::pixel_is(test::image_pixel(img, x, y), COL_PANEL, 72)) {
        top    = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  return bottom - top + 1;
}

void fill_still_history(UiState& ui, float gr)
{
  for (int i = 0; i < HISTORY_LEN; ++i) {
    history_push(ui, 0.5f, gr, 0.4f, 0.3f);
  }
}

} // namespace

TEST(ReadoutsRender, EachReadoutIsItsTextInItsPlace)
{
  struct State {
    float   threshold, amount, attack, release, gain;
    int     history; // how many samples of this reduction
    float   history_gr;
    int32_t drag;
  };
  struct Row {
    const char* what;
    State       in;
    Expected    out;
  };
  const Expected at_defaults{
    { "-24.0 dB", "15.0 dB", "10 ms", "200 ms" }, -1, "0.0 dB", "0.0 dB"
  };
  auto highlighting = [](Expected e, int knob) {
    e.highlighted = knob;
    return e;
  };
  const Row rows[] = {
    { "the defaults, no history",
      { -24.0f, 15.0f, 10.0f, 200.0f, 1.0f, 0, 0.0f, DRAG_NONE },
      at_defaults },
    { "the threshold line dragged, the deepest in the history", // a gain of 0.3: 10.46 dB
      { -30.0f, 20.0f, 50.0f, 900.0f, 0.3f, 600, 24.0f, DRAG_THRESHOLD },
      { { "-30.0 dB", "20.0 dB", "50 ms", "900 ms" }, 0, "-10.5 dB", "-24.0 dB" } },
    { "the amount line dragged, the deepest now",
      { -60.5f, 47.0f, 0.5f, 1200.0f, 0.1f, 300, 3.0f, DRAG_AMOUNT },
      { { "-60.5 dB", "47.0 dB", "0.5 ms", "1.20 s" }, 1, "-20.0 dB", "-20.0 dB" } },
    { "the Attack knob dragged, values beyond their ranges", // a gain above 1 reduces nothing
      { Inf, -Inf, 500.0f, 5.0f, 2.0f, 600, -6.0f, DRAG_KNOB0 + 2 },
      { { "0.0 dB", "0.0 dB", "200 ms", "10 ms" }, 2, "0.0 dB", "0.0 dB" } },
    { "the Release knob dragged, values that are not numbers",
      { NaN, NaN, NaN, NaN, NaN, 600, 12.0f, DRAG_KNOB0 + 3 },
      { { "-", "-", "-", "-" }, 3, "0.0 dB", "-12.0 dB" } },
    { "the Threshold knob dragged",
      { -24.0f, 15.0f, 10.0f, 200.0f, 1.0f, 0, 0.0f, DRAG_KNOB0 },
      highlighting(at_defaults, 0) },
    { "the Amount knob dragged",
      { -24.0f, 15.0f, 10.0f, 200.0f, 1.0f, 0, 0.0f, DRAG_KNOB0 + 1 },
      highlighting(at_defaults, 1) },
  };
  for (const double scale : SCALES) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ": " << row.what);
      OffscreenUi off(scale);
      UiInstance& ui  = off.ui;
      ui.threshold_db = row.in.threshold;
      ui.amount_db    = row.in.amount;
      ui.attack_ms    = row.in.attack;
      ui.release_ms   = row.in.release;
      ui.gain         = row.in.gain;
      ui.drag_mode    = row.in.drag;
      for (int i = 0; i < row.in.history; ++i) {
        history_push(ui, 0.5f, row.in.history_gr, 0.4f, 0.3f);
      }
      off.render();
      cairo_surface_t* want = expected_frame(off, row.out);
      for (int i = 0; i < KNOB_COUNT; ++i) {
        EXPECT_EQ(differing_pixels(ui.img_surface, want, knob_value_box(i), scale), 0)
          << "the value of " << knob_names[i];
      }
      EXPECT_EQ(differing_pixels(ui.img_surface, want, GR_BOX, scale), 0) << "the GR readout";
      cairo_surface_destroy(want);
    }
  }
}

// Every readout is at least as tall as the tallest knob caption: at scale 1, where text is
// smallest and whole pixels decide, and at scale 3, where a smaller size shows.
TEST(ReadoutsRender, TheSmallestReadoutIsAsTallAsTheKnobCaptions)
{
  for (const double scale : { 1.0, 3.0 }) {
    SCOPED_TRACE(scale);
    OffscreenUi off(scale);
    off.ui.gain = 0.5f;
    fill_still_history(off.ui, 6.0f);
    off.render();
    int caption = 0;
    for (int i = 0; i < KNOB_COUNT; ++i) {
      const double cx = KNOB_CX[i & 1], bottom = KNOB_CY[i >> 1] + KNOB_RADIUS;
      caption = std::max(
        caption, inked_height(off.ui.img_surface,
                              Box{ cx - 29.0, bottom + 2.0, cx + 26.0, bottom + 14.0 }, scale));
    }
    ASSERT_GT(caption, 4 * scale);
    for (int i = 0; i < KNOB_COUNT; ++i) {
      EXPECT_GE(inked_height(off.ui.img_surface, knob_value_box(i), scale), caption)
        << knob_names[i];
    }
    const Box lines[] = { { 774, 262, 886, 280 }, { 774, 282, 886, 308 }, { 774, 312, 886, 330 } };
    for (const Box& line : lines) {
      EXPECT_GE(inked_height(off.ui.img_surface, line, scale), caption)
        << "GR line at y " << line.y0;
    }
  }
}

// A pump cycle skips a frame whose key equals the last presented one's: any two states with the
// same key must show the same readouts, and states whose readouts differ must differ in the key.
TEST(ReadoutsRender, TheSameFrameKeyShowsTheSameReadouts)
{
  struct State {
    const char* what;
    void (*change)(UiInstance&);
  };
  const State states[] = {
    { "base", [](UiInstance&) {} },
    { "threshold", [](UiInstance& ui) { ui.threshold_db        = -30.0f; } },
    { "amount", [](UiInstance& ui) { ui.amount_db = 20.5f; } },
    { "attack", [](UiInstance& ui) { ui.attack_ms = 12.0f; } },
    { "release", [](UiInstance& ui) { ui.release_ms = 1500.0f; } },
    { "gain", [](UiInstance& ui) { ui.gain = 0.25f; } },
    { "Attack dragged", [](UiInstance& ui) { ui.drag_mode = DRAG_KNOB0 + 2; } },
    { "amount line dragged", [](UiInstance& ui) { ui.drag_mode = DRAG_AMOUNT; } },
    { "still on a deeper reduction", [](UiInstance& ui) { fill_still_history(ui, 9.0f); } },
    { "a deep reduction gone from the span",
      [](UiInstance& ui) {
        history_push(ui, 0.5f, 30.0f, 0.4f, 0.3f);
        fill_still_history(ui, 3.0f);
      } },
  };
  struct Seen {
    FrameKey                   key;
    std::vector<unsigned char> panel; // the panel's rows, where the readouts are
  };
  std::vector<Seen> seen;
  for (const State& s : states) {
    SCOPED_TRACE(s.what);
    OffscreenUi off(1.0);
    off.ui.gain = 0.5f;
    fill_still_history(off.ui, 3.0f);
    s.change(off.ui);
    Seen now{};
    ASSERT_TRUE(frame_key(off.ui, &now.key));
    off.render();
    cairo_surface_flush(off.ui.img_surface);
    const unsigned char* data   = cairo_image_surface_get_data(off.ui.img_surface);
    const int            stride = cairo_image_surface_get_stride(off.ui.img_surface);
    for (int y = static_cast<int>(PANEL_Y); y < static_cast<int>(PANEL_Y + PANEL_H); ++y) {
      const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
      now.panel.insert(now.panel.end(), row + static_cast<int>(PANEL_X) * 4,
                       row + static_cast<int>(PANEL_X + PANEL_W) * 4);
    }
    for (size_t j = 0; j < seen.size(); ++j) {
      const bool same_key = same_frame(seen[j].key, now.key);
      EXPECT_EQ(same_key, seen[j].panel == now.panel)
        << "against \"" << states[j].what << "\": the key is " << (same_key ? "" : "not ")
        << "the same";
    }
    seen.push_back(now);
  }
}
