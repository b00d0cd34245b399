// SPDX-License-Identifier: ISC
// Tests the control panel and meter bars as drawn into the off-screen image at scales 1, 1.5 and
// 2: knob pointers along the sweep, the KeyPass button's states, the fill of each bar, and text
// placed by its measured extents, for values at and beyond the limits and values that are not
// numbers.
#include "pixels.hpp"

#include "host/ports.hpp"
#include "input/drag.hpp"
#include "render/canvas.hpp"
#include "render/knob.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace kelvorande;
using kelvorande::test::OffscreenUi;

namespace {

constexpr float  NaN      = std::numeric_limits<float>::quiet_NaN();
constexpr double SCALES[] = { 1.0, 1.5, 2.0 };

uint32_t pixel_at(OffscreenUi& off, double x, double y)
{
  return test::image_pixel(off.ui.img_surface, static_cast<int>(std::floor(x * off.ui.scale)),
                           static_cast<int>(std::floor(y * off.ui.scale)));
}

double channel(uint32_t pixel, int c)
{
  return static_cast<double>((pixel >> (16 - 8 * c)) & 0xff) / 255.0;
}

double component(Rgb colour, int c)
{
  return c == 0 ? colour.r : c == 1 ? colour.g : colour.b;
}

// How much of `over` covers `under` in this pixel, read on the channel where they differ most.
// Pixels within rounding of either colour count whole, so rounding does not add up along a row.
double coverage(uint32_t pixel, Rgb over, Rgb under)
{
  if (test::pixel_is(pixel, over, 3)) {
    return 1.0;
  }
  if (test::pixel_is(pixel, under, 3)) {
    return 0.0;
  }
  int best = 0;
  for (int c = 1; c < 3; ++c) {
    if (std::abs(component(over, c) - component(under, c)) >
        std::abs(component(over, best) - component(under, best))) {
      best = c;
    }
  }
  return (channel(pixel, best) - component(under, best)) /
         (component(over, best) - component(under, best));
}

// Every channel at least `share` of the way from `under` to `over`: a mostly covered pixel.
bool mostly(uint32_t pixel, Rgb over, Rgb under, double share)
{
  for (int c = 0; c < 3; ++c) {
    const double want = component(under, c) + share * (component(over, c) - component(under, c));
    const double got  = channel(pixel, c);
    if (component(over, c) > component(under, c) ? got < want - 0.01 : got > want + 0.01) {
      return false;
    }
  }
  return true;
}

// Length in logical units of a fill of `colour` along the track row y, summed pixel by pixel over
// the part of the track clear of its outline, together with that part's start and end.
struct TrackRun {
  double length, from, to;
};
TrackRun fill_length(OffscreenUi& off, double y, Rgb colour)
{
  const double s    = off.ui.scale;
  const int    from = static_cast<int>(std::ceil((PLOT_X + 0.5) * s));
  const int    to   = static_cast<int>(std::floor((PLOT_RIGHT - 0.5) * s));
  const int    row  = static_cast<int>(std::floor(y * s));
  double       sum  = 0.0;
  for (int x = from; x < to; ++x) {
    sum += coverage(test::image_pixel(off.ui.img_surface, x, row), colour, COL_WELL);
  }
  return TrackRun{ sum / s, from / s, to / s };
}

// Expected length of a fill of `length` from x 46, seen through fill_length's window.
double visible(const TrackRun& run, double length)
{
  return std::clamp(PLOT_X + length, run.from, run.to) - run.from;
}

// Inked box, in logical units, of whatever differs from `background` inside the given box.
struct Box {
  double left, top, right, bottom;
  bool   found;
};
Box inked_box(OffscreenUi& off, double x0, double y0, double x1, double y1, Rgb background)
{
  const double s = off.ui.scale;
  int          l = 1 << 30, t = 1 << 30, r = -1, b = -1;
  for (int y = static_cast<int>(y0 * s); y < static_cast<int>(y1 * s); ++y) {
    for (int x = static_cast<int>(x0 * s); x < static_cast<int>(x1 * s); ++x) {
      if (!test::pixel_is(test::image_pixel(off.ui.img_surface, x, y), background, 40)) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
    }
  }
  return Box{ l / s, t / s, (r + 1) / s, (b + 1) / s, r >= 0 };
}

cairo_text_extents_t measure(OffscreenUi& off, const char* text, double size)
{
  cairo_select_font_face(off.ui.img_cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(off.ui.img_cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(off.ui.img_cr, text, &ext);
  return ext;
}

// How far the ink inside the box differs from `text` drawn alone there by cairo, in the text
// colour on the background, as a share of that text's own ink: near 0 for the same text.
double ink_mismatch(OffscreenUi& off, const char* text, double size, double x, double y, double x0,
                    double y0, double x1, double y1)
{
  const double     s   = off.ui.scale;
  const int        w   = static_cast<int>(std::ceil((x1 - x0) * s));
  const int        h   = static_cast<int>(std::ceil((y1 - y0) * s));
  const int        ox  = static_cast<int>(std::floor(x0 * s));
  const int        oy  = static_cast<int>(std::floor(y0 * s));
  cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t*         cr  = cairo_create(ref);
  cairo_set_source_rgb(cr, COL_BACKGROUND.r, COL_BACKGROUND.g, COL_BACKGROUND.b);
  cairo_paint(cr);
  cairo_translate(cr, -ox, -oy);
  cairo_scale(cr, s, s);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, COL_TEXT.r, COL_TEXT.g, COL_TEXT.b);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text);
  cairo_destroy(cr);
  cairo_surface_flush(ref);
  double differ = 0.0, ink = 0.0;
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      const double want = coverage(test::image_pixel(ref, px, py), COL_TEXT, COL_BACKGROUND);
      const double got =
        coverage(test::image_pixel(off.ui.img_surface, ox + px, oy + py), COL_TEXT, COL_BACKGROUND);
      differ += std::abs(got - want);
      ink += want;
    }
  }
  cairo_surface_destroy(ref);
  return ink > 0.0 ? differ / ink : 1.0;
}

} // namespace

TEST(ControlsRender, KnobPointerFollowsItsValueAndStopsAtTheLimits)
{
  struct Row {
    int    knob;
    float  value;
    double degrees;
  };
  const Row rows[] = {
    { 0, -24.0f, 315.0 },  { 1, 15.0f, 219.375 }, { 2, 10.0f, 147.86 }, { 3, 200.0f, 160.78 },
    { 0, -36.0f, 270.0 },  { 0, -72.0f, 135.0 },  { 0, 0.0f, 405.0 },   { 0, 10.0f, 405.0 },
    { 0, -90.0f, 135.0 },  { 1, 0.0f, 135.0 },    { 1, 48.0f, 405.0 },  { 1, 60.0f, 405.0 },
    { 2, 0.5f, 135.0 },    { 2, 0.0f, 135.0 },    { 2, 200.0f, 405.0 }, { 3, 10.0f, 135.0 },
    { 3, 2000.0f, 405.0 }, { 3, 5000.0f, 405.0 }, { 0, NaN, 135.0 },    { 1, NaN, 135.0 },
    { 2, NaN, 135.0 },     { 3, NaN, 135.0 },
  };
  for (const double scale : SCALES) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message()
                   << "scale " << scale << " knob " << row.knob << " value " << row.value);
      OffscreenUi off(scale);
      *knob_field(off.ui, row.knob) = row.value;
      off.render();
      EXPECT_EQ(cairo_status(off.ui.img_cr), CAIRO_STATUS_SUCCESS);

      const double cx    = KNOB_CX[row.knob & 1];
      const double cy    = KNOB_CY[row.knob >> 1];
      const double theta = row.degrees * std::numbers::pi / 180.0;
      auto         along = [&](double r, double angle) {
        return pixel_at(off, cx + r * std::cos(angle), cy + r * std::sin(angle));
      };
      // Near the pointer's far end (13.3 from the centre), on it; beyond the end and on the
      // opposite side, the bare face.
      EXPECT_TRUE(mostly(along(11.0, theta), COL_HIGHLIGHT, COL_WELL, 0.75));
      EXPECT_TRUE(test::pixel_is(along(16.0, theta), COL_WELL));
      EXPECT_TRUE(test::pixel_is(along(11.0, theta + std::numbers::pi), COL_WELL));
      // The rim around the face, and the face's lower gap the pointer never enters.
      EXPECT_TRUE(mostly(pixel_at(off, cx, cy - KNOB_RADIUS), COL_RIM, COL_WELL, 0.5));
      EXPECT_TRUE(test::pixel_is(pixel_at(off, cx, cy + 11.0), COL_WELL));
    }
  }
}

TEST(ControlsRender, KeyPassButtonIsOnOnlyAboveOneHalf)
{
  struct Row {
    float keypass;
    bool  on;
  };
  const Row rows[] = { { 0.0f, false }, { 0.5f, false }, { 0.51f, true },
                       { 1.0f, true },  { NaN, false },  { -NaN, false } };
  for (const double scale : SCALES) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " keypass " << row.keypass);
      OffscreenUi off(scale);
      off.ui.keypass = row.keypass;
      off.render();
      const Rgb fill = row.on ? COL_KEYPASS_ON : COL_WELL;
      EXPECT_TRUE(test::pixel_is(pixel_at(off, 808.0, 205.0), fill));
      EXPECT_TRUE(test::pixel_is(pixel_at(off, 856.0, 223.0), fill));
      EXPECT_TRUE(mostly(pixel_at(off, 804.0, 214.0), COL_RIM, fill, 0.5));

      // The state text starts at x 822 in both states: its ink is that of "ON" or of "OFF".
      const char*                text = row.on ? "ON" : "OFF";
      const cairo_text_extents_t ext  = measure(off, text, 10.0);
      const Box                  ink  = inked_box(off, 806.0, 203.0, 858.0, 225.0, fill);
      ASSERT_TRUE(ink.found);
      EXPECT_NEAR(ink.left, 822.0 + ext.x_bearing, 1.0);
      EXPECT_NEAR(ink.right - ink.left, ext.width, 1.0);
      EXPECT_NEAR(ink.bottom, 218.0 + ext.y_bearing + ext.height, 1.0);
    }
  }
}

TEST(ControlsRender, LevelBarsFillFromTheLeftInTheirOwnColours)
{
  struct Row {
    float  value;
    double length;
  };
  const Row rows[] = { { 0.5f, 357.0 }, { 1.0f, 714.0 }, { 1.5f, 714.0 }, { 0.0021f, 1.4994 },
                       { 0.002f, 0.0 }, { 0.0f, 0.0 },   { -0.1f, 0.0 },  { NaN, 0.0 } };
  struct Bar {
    const char* name;
    float UiInstance::* field;
    double              y;
    Rgb                 colour;
  };
  // OUT shows the source trace's colour, not the out trace's.
  const Bar bars[] = { { "KEY", &UiInstance::key_level, KEY_BAR_Y, COL_KEY },
                       { "OUT", &UiInstance::out_level, OUT_BAR_Y, COL_SOURCE } };
  for (const double scale : SCALES) {
    for (const Bar& bar : bars) {
      for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << scale << " " << bar.name << " value " << row.value);
        OffscreenUi off(scale);
        off.ui.*bar.field = row.value;
        off.render();
        EXPECT_EQ(cairo_status(off.ui.img_cr), CAIRO_STATUS_SUCCESS);
        const double   mid = bar.y + BAR_H / 2.0;
        const TrackRun run = fill_length(off, mid, bar.colour);
        EXPECT_NEAR(run.length, visible(run, row.length), 0.05);
        if (row.length > 4.0) {
          EXPECT_TRUE(test::pixel_is(pixel_at(off, PLOT_X + 2.0, mid), bar.colour));
          EXPECT_TRUE(test::pixel_is(pixel_at(off, PLOT_X + row.length - 2.0, mid), bar.colour));
        }
        // The track's outline lies over the fill, at both ends.
        EXPECT_TRUE(mostly(pixel_at(off, PLOT_RIGHT, mid), COL_BAR_OUTLINE, COL_WELL, 0.4));
        EXPECT_TRUE(mostly(pixel_at(off, PLOT_X + 20.0, bar.y), COL_BAR_OUTLINE, COL_WELL, 0.4));
      }
    }
  }
}

TEST(ControlsRender, GainReductionBarGrowsFromTheLeftEnd)
{
  struct Row {
    float  gain;
    double length;
  };
  const Row rows[] = {
    { 1.0f, 0.0 },    { 2.0f, 0.0 },     { 0.5f, 89.556 },
    { 0.1f, 297.5 },  { 0.001f, 714.0 }, { std::nextafter(0.0005f, 1.0f), 714.0 },
    { 0.0005f, 0.0 }, { 0.0f, 0.0 },     { NaN, 0.0 },
  };
  const double mid = GR_BAR_Y + GR_BAR_H / 2.0;
  for (const double scale : SCALES) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " gain " << row.gain);
      OffscreenUi off(scale);
      off.ui.gain = row.gain;
      off.render();
      EXPECT_EQ(cairo_status(off.ui.img_cr), CAIRO_STATUS_SUCCESS);
      const TrackRun run = fill_length(off, mid, COL_GR);
      EXPECT_NEAR(run.length, visible(run, row.length), 0.05);
      EXPECT_TRUE(
        test::pixel_is(pixel_at(off, PLOT_X + 2.0, mid), row.length > 0 ? COL_GR : COL_WELL));
      if (row.length > 0.0 && row.length < 700.0) {
        EXPECT_TRUE(test::pixel_is(pixel_at(off, PLOT_X + row.length + 2.0, mid), COL_WELL));
      }
    }
  }
}

// The GR scale reads what its fill shows: a fill of r dB ends 10 units after the start of the
// label "-r", which is the only text under the track there, ink for ink.
TEST(ControlsRender, GainReductionScaleReadsWhereItsFillEnds)
{
  struct Row {
    float       reduction_db;
    const char* label;
  };
  const Row    rows[] = { { 12, "-12" }, { 24, "-24" }, { 36, "-36" }, { 48, "-48" } };
  const double mid    = GR_BAR_Y + GR_BAR_H / 2.0;
  for (const double scale : { 1.0, 2.0 }) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << row.reduction_db << " dB");
      OffscreenUi off(scale);
      off.ui.gain = std::pow(10.0f, -row.reduction_db / 20.0f);
      off.render();
      const TrackRun run = fill_length(off, mid, COL_GR);
      const double   end = PLOT_X + row.reduction_db / 48.0 * PLOT_W;
      ASSERT_NEAR(run.length, visible(run, end - PLOT_X), 0.05);
      EXPECT_LT(ink_mismatch(off, row.label, 8, end - 10.0, 440, end - 12.0, 431, end + 30.0, 446),
                0.1);
    }
  }
}

// Every text of the panel and the bars, placed by the left end of its baseline or, for the knob
// captions, centred on the knob by its measured extent; the search box holds that text alone.
TEST(ControlsRender, TextsStandWhereTheirExtentsPutThem)
{
  struct Row {
    const char* text;
    double      size;
    bool        centred;
    double      x, y; // baseline start, or centre and baseline for a centred caption
    double      x0, y0, x1, y1;
    Rgb         background;
  };
  const Row rows[] = {
    { "Threshold", 9, true, 802, 94, 772, 83, 832, 100, COL_PANEL },
    { "Amount", 9, true, 862, 94, 833, 83, 888, 100, COL_PANEL },
    { "Attack", 9, true, 802, 180, 772, 169, 832, 186, COL_PANEL },
    { "Release", 9, true, 862, 180, 833, 169, 888, 186, COL_PANEL },
    { "KeyPass", 9, false, 816, 240, 772, 229, 888, 246, COL_PANEL },
    { "KEY", 10, false, 8, 380, 0, 368, 44, 386, COL_BACKGROUND },
    { "OUT", 10, false, 8, 406, 0, 394, 44, 412, COL_BACKGROUND },
    { "GR", 9, false, 8, 426, 0, 412, 44, 430, COL_BACKGROUND },
    // the GR scale reads 0 at the left, -48 at the right, as its fill grows
    { "0", 8, false, 36, 440, 20, 431, 90, 446, COL_BACKGROUND },
    { "-12", 8, false, 214.5, 440, 180, 431, 260, 446, COL_BACKGROUND },
    { "-24", 8, false, 393, 440, 360, 431, 440, 446, COL_BACKGROUND },
    { "-36", 8, false, 571.5, 440, 540, 431, 620, 446, COL_BACKGROUND },
    { "-48", 8, false, 750, 440, 740, 431, 790, 446, COL_BACKGROUND },
  };
  for (const double scale : SCALES) {
    OffscreenUi off(scale);
    off.ui.gain = 0.0f; // the GR caption, track and scale are drawn whatever the gain
    off.render();
    const double pixel = 1.0 / scale;
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " \"" << row.text << "\"");
      const cairo_text_extents_t ext = measure(off, row.text, row.size);
      const Box ink = inked_box(off, row.x0, row.y0, row.x1, row.y1, row.background);
      ASSERT_TRUE(ink.found);
      if (row.centred) {
        EXPECT_NEAR((ink.left + ink.right) / 2.0, row.x, pixel + 1e-9);
      } else {
        EXPECT_NEAR(ink.left, row.x + ext.x_bearing, pixel + 0.5);
      }
      EXPECT_NEAR(ink.right - ink.left, ext.width, 2.0 * pixel + 0.01);
      EXPECT_NEAR(ink.top, row.y + ext.y_bearing, pixel + 0.5);
      EXPECT_NEAR(ink.bottom, row.y + ext.y_bearing + ext.height, pixel + 0.5);
    }
  }
}

TEST(ControlsRender, ThePanelFillsItsRectangleBesideThePlot)
{
  for (const double scale : SCALES) {
    OffscreenUi off(scale);
    off.render();
    EXPECT_TRUE(test::pixel_is(pixel_at(off, 775.0, 20.0), COL_PANEL));
    EXPECT_TRUE(test::pixel_is(pixel_at(off, 885.0, 349.0), COL_PANEL));
    EXPECT_TRUE(test::pixel_is(pixel_at(off, 890.0, 200.0), COL_BACKGROUND));
    EXPECT_TRUE(test::pixel_is(pixel_at(off, 830.0, 355.0), COL_BACKGROUND));
  }
}
