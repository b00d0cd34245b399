// SPDX-License-Identifier: ISC
// Tests the whole frame against a reference drawn the straightforward way, with cairo alone, from
// the same fields: on a lively history (a kick-keyed programme with noise on every sample), with
// the bars filled and a line dragged, at scales 1, 1.5 and 2. Anti-aliasing may differ by a little;
// nearly every pixel must agree closely and the picture as a whole must agree on average.
#include "lively_history.hpp"
#include "pixels.hpp"
#include "render/canvas.hpp"
#include "render/draw.hpp"
#include "render/frame_scratch.hpp"
#include "render/readout_text.hpp"
#include "state/history.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

using namespace kelvorande;
using test::OffscreenUi;

namespace {

// ---- The reference: every element drawn with plain cairo calls, in the frame's order. ----

void colour(cairo_t* cr, Rgb c, double alpha = 1.0)
{
  // Cairo keeps the source colour until it is replaced, so each helper below sets its own before
  // it paints.
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// x and y are the left end of the baseline, not a corner of a box, so the y values passed in sit
// near the bottom of the letters. Showing text also leaves a current point behind it in the
// context.
void text(cairo_t* cr, const char* t, double x, double y, double size, Rgb c)
{
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  colour(cr, c);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, t);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c)
{
  cairo_set_line_width(cr, width);
  colour(cr, c);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void rect(cairo_t* cr, double x, double y, double w, double h, Rgb c)
{
  cairo_rectangle(cr, x, y, w, h);
  colour(cr, c);
  cairo_fill(cr);
}

// Half the width falls outside the rectangle and half inside, over whatever was filled there
// before.
void outline(cairo_t* cr, double x, double y, double w, double h, double width, Rgb c)
{
  cairo_rectangle(cr, x, y, w, h);
  colour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Level 1 is 0 dB, at y 16, and level 0.5 is -6.02 dB, at y 44.1. Level 0 gives minus infinity and
// a negative level NaN, so it is left to db_to_y to turn those into a height.
double level_y(float level)
{
  return db_to_y(20.0 * std::log10(static_cast<double>(level)));
}

// Later elements cover earlier ones, so the order matters: grid, reduction area, traces, threshold
// line, amount line, legend. Coordinates are logical; the context's own transform applies the
// scale. The plot spans x 46 to 760 and y 16 to 352.
void reference_graph(cairo_t* cr, const UiInstance& ui)
{
  colour(cr, COL_BACKGROUND);
  cairo_paint(cr);
  rect(cr, 46, 16, 714, 336, COL_PANEL);
  // 12 dB is 56 units of height, so -12 dB lies at y 72 and -24 dB at y 128.
  for (int v = -72; v <= 0; v += 12) {
    line(cr, 46, db_to_y(v), 760, db_to_y(v), 1.0, COL_GRID);
  }
  for (int k = 0; k <= 4; ++k) {
    // The quarters of the 714-unit width: x 46, 224.5, 403, 581.5 and 760.
    const double x = k * 0.25 * 714 + 46;
    line(cr, x, 16, x, 352, 1.0, COL_GRID);
  }
  char label[8];
  for (int v = -72; v <= 0; v += 24) {
    std::snprintf(label, sizeof label, "%d", v);
    text(cr, label, 16, db_to_y(v) + 3, 9, COL_TEXT);
  }
  // The translation comes first so that the quarter turn is about (14, 224) and the title, drawn
  // at the origin, reads upwards. Without the restore everything after it would be turned too.
  cairo_save(cr);
  cairo_translate(cr, 14, 224);
  cairo_rotate(cr, -std::numbers::pi / 2);
  text(cr, "Key level (dB)", 0, 0, 10, COL_TEXT);
  cairo_restore(cr);
  text(cr, "last 10 s", 704, 366, 9, COL_TEXT);

  const int n = ui.hist_count;
  // A trace needs two samples to have a segment, so with fewer the whole history is left out.
  if (n > 1) {
    colour(cr, COL_GR, 0.45);
    // The outline starts on the baseline below the oldest sample, follows the reductions to the
    // newest at x 760 and drops back to the baseline. It is filled once as a single path, so the
    // 45 % colour is blended only once per pixel.
    cairo_move_to(cr, sample_to_x(0, n), 352);
    for (int i = 0; i < n; ++i) {
      cairo_line_to(cr, sample_to_x(i, n), gr_to_y(ui.hist[SERIES_GR][history_slot(ui, i)]));
    }
    cairo_line_to(cr, 760, 352);
    cairo_close_path(cr);
    cairo_fill(cr);
    const struct {
      int    series;
      Rgb    c;
      double width;
    } traces[] = { { SERIES_KEY, COL_KEY, 1.5 },
                   { SERIES_SOURCE, COL_SOURCE, 1.0 },
                   { SERIES_OUT, COL_OUT, 1.0 } };
    // Each trace is one path stroked once, which joins its segments at the samples. The array
    // order decides what shows at crossings: Out lies over Source, and Source over Key.
    for (const auto& t : traces) {
      colour(cr, t.c);
      cairo_set_line_width(cr, t.width);
      for (int i = 0; i < n; ++i) {
        const double y = level_y(ui.hist[t.series][history_slot(ui, i)]);
        i == 0 ? cairo_move_to(cr, sample_to_x(i, n), y) : cairo_line_to(cr, sample_to_x(i, n), y);
      }
      cairo_stroke(cr);
    }
  }

  // The two lines use different scales. A threshold of -30 dB goes through db_to_y to y 156, while
  // an amount of 24 dB goes through gr_to_y to y 284.8. At equal heights the amount line, drawn
  // second, is the one seen.
  const double ty = db_to_y(ui.threshold_db);
  line(cr, 46, ty, 760, ty, ui.drag_mode == DRAG_THRESHOLD ? 2.5 : 1.2, COL_THRESHOLD);
  const double ay = gr_to_y(ui.amount_db);
  line(cr, 46, ay, 760, ay, ui.drag_mode == DRAG_AMOUNT ? 2.5 : 1.2, COL_AMOUNT);
  text(cr, "Amt", 50, ay - 4, 9, COL_AMOUNT);
  // The reduction scale rises from the bottom edge: 0 at y 352 and -48 at y 217.6, so it takes up
  // only the lower two fifths of the plot.
  for (int o = 0; o <= 48; o += 12) {
    std::snprintf(label, sizeof label, "%d", -o);
    text(cr, label, 736, gr_to_y(o) + 3, 8, COL_GR_SCALE);
  }
  const struct {
    const char* t;
    double      x;
    Rgb         c;
  } legend[] = { { "Key", 54, COL_KEY },  { "Source", 80, COL_SOURCE },
                 { "Out", 124, COL_OUT }, { "Threshold", 152, COL_THRESHOLD },
                 { "GR", 218, COL_GR },   { "Amt", 242, COL_AMOUNT } };
  for (const auto& e : legend) {
    text(cr, e.t, e.x, 30, 9, e.c);
  }
}

float clamp01(float n)
{
  // NaN has to be tested by itself: it fails both comparisons and would otherwise be returned as
  // it is.
  return std::isnan(n) ? 0.0f : n < 0.0f ? 0.0f : n > 1.0f ? 1.0f : n;
}

float bar_fraction(float v)
{
  // Written as a negation so that NaN, for which the comparison is false, gives an empty bar just
  // as a negative value does.
  if (!(v >= 0.0f)) {
    return 0.0f;
  }
  v = v > 1.0f ? 1.0f : v;
  // Fractions up to 0.002 leave the bar empty instead of drawing a sliver of up to 1.4 units.
  return v > 0.002f ? v : 0.0f;
}

void reference_bar(cairo_t* cr, const char* caption, double y, double h, double caption_dy,
                   double size, float fraction, Rgb fill)
{
  text(cr, caption, 8, y + caption_dy, size, COL_TEXT);
  rect(cr, 46, y, 714, h, COL_WELL);
  if (fraction > 0.0f) {
    rect(cr, 46, y, static_cast<double>(fraction) * 714, h, fill);
  }
  outline(cr, 46, y, 714, h, 1.0, COL_BAR_OUTLINE);
}

void reference_controls(cairo_t* cr, const UiInstance& ui)
{
  rect(cr, 772, 16, 116, 336, COL_PANEL);
  // Each value becomes its share of the knob's range: -72 to 0 dB, 0 to 48 dB, 0.5 to 200 ms and
  // 10 to 2000 ms. A threshold of -30 dB gives 42/72, or 0.583.
  const float n[4] = { clamp01((ui.threshold_db + 72.0f) / 72.0f), clamp01(ui.amount_db / 48.0f),
                       clamp01((ui.attack_ms - 0.5f) / 199.5f),
                       clamp01((ui.release_ms - 10.0f) / 1990.0f) };
  for (int i = 0; i < 4; ++i) {
    // The low bit of the index picks the column and the next bit the row, so knob 2 is the left
    // one of the second row.
    const double cx = KNOB_CX[i & 1], cy = KNOB_CY[i >> 1];
    // The caption of the previous knob left a current point, and cairo_arc would draw a line from
    // it to the start of the circle. The second arc needs no such reset, as the fill has cleared
    // the path.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 19, 0, 2 * std::numbers::pi);
    colour(cr, COL_WELL);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 19, 0, 2 * std::numbers::pi);
    colour(cr, COL_RIM);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Angles grow clockwise because y points down: 0 points to the lower left (135 degrees), 0.5
    // straight up (270) and 1 to the lower right (405).
    const double theta = (static_cast<double>(n[i]) * 270 + 135) * std::numbers::pi / 180;
    line(cr, cx, cy, cx + 0.7 * 19 * std::cos(theta), cy + 0.7 * 19 * std::sin(theta), 2.0,
         COL_HIGHLIGHT);
    // Extents are measured in the font currently set, so face and size must be chosen before
    // measuring and must equal those used for drawing.
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 9);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, knob_names[i], &ext);
    text(cr, knob_names[i], cx - ext.width / 2 - ext.x_bearing, cy + 32, 9, COL_TEXT);
  }
  const bool on = ui.keypass > 0.5f;
  rect(cr, 804, 201, 56, 26, on ? COL_KEYPASS_ON : COL_WELL);
  outline(cr, 804, 201, 56, 26, 1.2, COL_RIM);
  text(cr, on ? "ON" : "OFF", 822, 218, 10, COL_HIGHLIGHT);
  text(cr, "KeyPass", 816, 240, 9, COL_TEXT);
  reference_bar(cr, "KEY", 366, 18, 14, 10, bar_fraction(ui.key_level), COL_KEY);
  reference_bar(cr, "OUT", 392, 18, 14, 10, bar_fraction(ui.out_level), COL_SOURCE);
  // A gain of 0.3 is 10.5 dB and fills 0.218 of the bar. A gain of 0.0005 or less, or NaN, becomes
  // -1, which bar_fraction turns into an empty bar.
  const float gr = ui.gain > 0.0005f ? -20.0f * std::log10(ui.gain) : -1.0f;
  reference_bar(cr, "GR", 418, 10, 8, 9, bar_fraction(gr / 48.0f), COL_GR);
  char label[8];
  for (int j = 0; j <= 4; ++j) {
    std::snprintf(label, sizeof label, "%d", -12 * j);
    text(cr, label, 46 + j * 0.25 * 714 - 10, 440, 8, COL_TEXT);
  }
}

// Centres the ink, not the advance width: the left bearing is taken off because the ink may start
// a little beside the origin.
void centred_text(cairo_t* cr, const char* t, double cx, double y, double size, Rgb c)
{
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, t, &ext);
  text(cr, t, cx - ext.width / 2 - ext.x_bearing, y, size, c);
}

// The readouts: each knob's value a line under its caption, bright while it or its line is
// dragged; the gain reduction now and the deepest over the history and now, below KeyPass.
void reference_readouts(cairo_t* cr, const UiInstance& ui)
{
  const float values[4] = { ui.threshold_db, ui.amount_db, ui.attack_ms, ui.release_ms };
  // Dragging a graph line lights the value of the knob for the same parameter. A result outside 0
  // to 3 matches no knob and lights none.
  const int   dragged   = ui.drag_mode == DRAG_THRESHOLD ? 0
                          : ui.drag_mode == DRAG_AMOUNT  ? 1
                                                         : ui.drag_mode - DRAG_KNOB0;
  char        t[READOUT_CHARS];
  for (int i = 0; i < 4; ++i) {
    knob_value_text(i, values[i], t);
    centred_text(cr, t, KNOB_CX[i & 1], KNOB_CY[i >> 1] + 46, 10,
                 i == dragged ? COL_HIGHLIGHT : COL_TEXT);
  }
  // Unlike the bar, which uses -1 to stay empty, a vanishing gain is shown here as a reduction of
  // 0.
  const float now     = ui.gain > 0.0005f ? -20.0f * std::log10(ui.gain) : 0.0f;
  float       deepest = now;
  for (int i = 0; i < ui.hist_count; ++i) {
    // The argument order matters: std::max returns its first argument when the second is NaN, so a
    // NaN sample leaves the deepest value as it was.
    deepest = std::max(deepest, ui.hist[SERIES_GR][history_slot(ui, i)]);
  }
  centred_text(cr, "GR", 830, 276, 10, COL_GR);
  reduction_text(now, t);
  centred_text(cr, t, 830, 304, 20, COL_HIGHLIGHT);
  reduction_text(deepest, t);
  centred_text(cr, (std::string("max ") + t).c_str(), 830, 324, 10, COL_TEXT);
}

struct Difference {
  double close_share; // pixels within 8/255 in every channel
  double mean;        // mean absolute difference per channel, in 1/255
  // The largest difference in any one channel, 0 to 255; it is reported but decides nothing.
  int    worst;
};

// Takes the size from the first image alone, so both must have the same size and four bytes a
// pixel. The fourth byte is not compared.
Difference compare(cairo_surface_t* a, cairo_surface_t* b)
{
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int            w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  const unsigned char* da = cairo_image_surface_get_data(a);
  const unsigned char* db = cairo_image_surface_get_data(b);
  const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
  long long close = 0, sum = 0;
  int       worst = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t pa = *reinterpret_cast<const uint32_t*>(da + y * sa + x * 4);
      const uint32_t pb = *reinterpret_cast<const uint32_t*>(db + y * sb + x * 4);
      int            m  = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(static_cast<int>((pa >> (8 * c)) & 0xff) -
                               static_cast<int>((pb >> (8 * c)) & 0xff));
        sum += d;
        // The worst channel speaks for the pixel, so one channel off by 9 is enough to make it
        // count as not close.
        m = d > m ? d : m;
      }
      close += m <= 8 ? 1 : 0;
      worst = m > worst ? m : worst;
    }
  }
  const double pixels = static_cast<double>(w) * h;
  return { static_cast<double>(close) / pixels, static_cast<double>(sum) / (pixels * 3), worst };
}

// The frame, the reference and their difference (each channel's, eight times over) as PNG files
// in the working directory, named for the test and the case; returns the names.
std::string write_images(cairo_surface_t* frame, cairo_surface_t* ref, const std::string& tag)
{
  static int        written = 0; // several cases of one test at one scale
  const auto*       info    = testing::UnitTest::GetInstance()->current_test_info();
  const std::string stem =
    std::string("frame_reference_") + info->name() + "_" + tag + "_" + std::to_string(++written);
  const int        w    = cairo_image_surface_get_width(frame);
  const int        h    = cairo_image_surface_get_height(frame);
  cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(diff);
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(diff) +
                                            y * cairo_image_surface_get_stride(diff));
    for (int x = 0; x < w; ++x) {
      const uint32_t a = test::image_pixel(frame, x, y), b = test::image_pixel(ref, x, y);
      uint32_t       d = 0;
      for (int c = 0; c < 3; ++c) {
        const int e = std::abs(static_cast<int>((a >> (8 * c)) & 0xff) -
                               static_cast<int>((b >> (8 * c)) & 0xff));
        // A difference of 8 shows as 64, and from 32 on the channel is at full brightness.
        d |= static_cast<uint32_t>(std::min(e * 8, 255)) << (8 * c);
      }
      out[x] = d;
    }
  }
  // The pixels were written behind cairo's back, so it must be told before it reads the surface
  // for the PNG.
  cairo_surface_mark_dirty(diff);
  cairo_surface_write_to_png(frame, (stem + "_frame.png").c_str());
  cairo_surface_write_to_png(ref, (stem + "_reference.png").c_str());
  cairo_surface_write_to_png(diff, (stem + "_diff.png").c_str());
  cairo_surface_destroy(diff);
  return stem + "_{frame,reference,diff}.png";
}

void expect_matches_reference(OffscreenUi& off)
{
  off.render();
  // This second canvas serves only for its image and scaled context: its own render is not called,
  // and the values drawn come from off.ui.
  OffscreenUi ref(off.ui.scale);
  reference_graph(ref.ui.img_cr, off.ui);
  reference_controls(ref.ui.img_cr, off.ui);
  reference_readouts(ref.ui.img_cr, off.ui);
  // A cairo context keeps its first error and ignores later drawing, so one check at the end
  // covers all three functions.
  ASSERT_EQ(cairo_status(ref.ui.img_cr), CAIRO_STATUS_SUCCESS);
  const Difference  d   = compare(off.ui.img_surface, ref.ui.img_surface);
  const std::string tag = "scale_" + std::to_string(static_cast<int>(off.ui.scale * 10));
  // A key recorded twice in one test keeps the last value, so where several rows share a scale
  // only the last row's figures remain.
  testing::Test::RecordProperty(tag + "_close_share", std::to_string(d.close_share));
  testing::Test::RecordProperty(tag + "_mean_diff", std::to_string(d.mean));
  testing::Test::RecordProperty(tag + "_worst_diff", d.worst);
  // The two limits catch different faults: a misplaced element spoils the share, while a frame
  // 5/255 off everywhere has every pixel close and fails on the mean.
  const bool close = d.close_share >= 0.995 && d.mean < 1.0;
  // The streamed message is evaluated only on failure, so passing cases write no images.
  EXPECT_TRUE(close) << "close pixels " << d.close_share << " (at least 0.995), mean difference "
                     << d.mean << " (under 1), worst channel difference " << d.worst
                     << "; written: " << write_images(off.ui.img_surface, ref.ui.img_surface, tag);
}

} // namespace

TEST(FrameReference, LivelyHistoryMatchesTheStraightforwardFrame)
{
  // Scale 1.5 puts some edges inside a pixel: the top of the KeyPass box, at 201, lands on 301.5.
  for (const double scale : { 1.0, 1.5, 2.0 }) {
    SCOPED_TRACE(scale);
    OffscreenUi off(scale);
    fill_lively(off.ui);
    expect_matches_reference(off);
  }
}

TEST(FrameReference, FilledBarsDraggedLineAndKeyPassOnMatch)
{
  struct Row {
    float threshold, amount, attack, release, keypass, key, out, gain;
    int   drag;
  };
  // The second row sits near the limits: an output of 0.0021 is just enough to draw a bar, and a
  // gain of 0.001 is 60 dB, beyond the 48 dB at which the GR bar is full.
  const Row rows[] = {
    { -30.0f, 20.0f, 50.0f, 900.0f, 1.0f, 0.5f, 0.37f, 0.3f, DRAG_THRESHOLD },
    { -60.5f, 47.0f, 180.0f, 15.0f, 0.0f, 1.0f, 0.0021f, 0.001f, DRAG_AMOUNT },
  };
  for (const double scale : { 1.0, 2.0 }) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " drag " << r.drag);
      OffscreenUi off(scale);
      fill_lively(off.ui);
      // The row's values are written after fill_lively so that nothing it sets can replace them.
      UiInstance& ui  = off.ui;
      ui.threshold_db = r.threshold;
      ui.amount_db    = r.amount;
      ui.attack_ms    = r.attack;
      ui.release_ms   = r.release;
      ui.keypass      = r.keypass;
      ui.key_level    = r.key;
      ui.out_level    = r.out;
      ui.gain         = r.gain;
      ui.drag_mode    = r.drag;
      expect_matches_reference(off);
    }
  }
}

// The coverage is composited eight or four columns at a time depending on the processor; both
// ways must give the very same frame, translucent area and odd scales included.
TEST(FrameReference, WideVectorsGiveTheSamePixels)
{
  if (!Rasterizer::wide_vectors_available()) {
    GTEST_SKIP() << "this processor has no 256-bit vectors: only one way can run here";
  }
  for (const double scale : { 1.0, 1.5, 2.0 }) {
    SCOPED_TRACE(scale);
    OffscreenUi off(scale);
    fill_lively(off.ui);
    off.ui.gain = 0.3f;
    off.render(); // makes the frame's scratch
    // Fetched once and used for both renders below, so the frame must keep the same scratch from
    // one render to the next.
    FrameScratch* fs = frame_scratch(off.ui);
    ASSERT_NE(fs, nullptr);
    cairo_surface_t* img    = off.ui.img_surface;
    const int        stride = cairo_image_surface_get_stride(img);
    const size_t     bytes =
      static_cast<size_t>(stride) * static_cast<size_t>(cairo_image_surface_get_height(img));
    // Returns a copy of the bytes, since the next render draws into the same image.
    auto frame = [&](bool wide) {
      fs->raster.use_wide_vectors(wide);
      off.render();
      cairo_surface_flush(img);
      const unsigned char* d = cairo_image_surface_get_data(img);
      return std::string(reinterpret_cast<const char*>(d), bytes);
    };
    const std::string narrow = frame(false);
    const std::string wide   = frame(true);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both images as text on a failure.
    EXPECT_TRUE(narrow == wide) << "the two ways differ";
  }
}
