#include "render/graph.hpp"

#include "meters/history.hpp"
#include "render/canvas.hpp"
#include "render/frame_scratch.hpp"
#include "render/graph_levels.hpp"
#include "render/outline.hpp"
#include "render/paint.hpp"
#include "render/raster.hpp"
#include "render/rects.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

// Every coordinate handed to cairo here comes from db_to_y, gr_to_y, sample_to_x or a constant.
// The mappings give NaN and the infinities a place on the plot, so no value from a port or the
// meter file can put img_cr into cairo's sticky error state and freeze every later frame.

namespace kelvorande {

namespace {

// Device-pixel rectangle of a logical one.
void fill_logical(const PixelTarget& t, double x, double y, double w, double h, const Paint& p)
{
  const double s = t.scale;
  fill_rect(t, x * s, y * s, (x + w) * s, (y + h) * s, p);
}

// A line of the given width from (x0, y) to (x1, y), butt-capped: a rectangle.
void hline(const PixelTarget& t, double x0, double x1, double y, double width, const Paint& p)
{
  fill_logical(t, x0, y - width / 2, x1 - x0, width, p);
}

void vline(const PixelTarget& t, double x, double y0, double y1, double width, const Paint& p)
{
  fill_logical(t, x - width / 2, y0, width, y1 - y0, p);
}

// The canvas background, then the plot area over it. The background is left out where a later
// opaque fill covers whole pixels, as that would hide it anyway: the plot area here, the control
// panel's face and the meter bars' tracks further on in the frame.
void draw_background_and_plot(const PixelTarget& t)
{
  struct Cover {
    int x0, y0, x1, y1;
  };
  const double s    = t.scale;
  auto         held = [&](double x, double y, double w, double h) {
    return Cover{ static_cast<int>(std::ceil(x * s)), static_cast<int>(std::ceil(y * s)),
                  static_cast<int>(std::floor((x + w) * s)),
                  static_cast<int>(std::floor((y + h) * s)) };
  };
  // Left to right where they share rows.
  const Cover covers[] = {
    held(PLOT_X, PLOT_Y, PLOT_W, PLOT_H),     held(PANEL_X, PANEL_Y, PANEL_W, PANEL_H),
    held(PLOT_X, KEY_BAR_Y, PLOT_W, BAR_H),   held(PLOT_X, OUT_BAR_Y, PLOT_W, BAR_H),
    held(PLOT_X, GR_BAR_Y, PLOT_W, GR_BAR_H),
  };
  const uint32_t bg    = paint_of(COL_BACKGROUND).pixel();
  const int      ahead = prefetch_distance(t); // the frame's first pass over the image
  prefetch_rows(t, 0, ahead - 1);
  for (int y = 0; y < t.height; ++y) {
    prefetch_rows(t, y + ahead, y + ahead);
    uint32_t* row  = t.row(y);
    int       from = 0;
    for (const Cover& c : covers) {
      if (y >= c.y0 && y < c.y1 && c.x0 >= from && c.x1 > c.x0 && c.x0 <= t.width) {
        fill_span(row + from, c.x0 - from, bg);
        from = std::min(c.x1, t.width);
      }
    }
    if (from < t.width) {
      fill_span(row + from, t.width - from, bg);
    }
  }
  fill_logical(t, PLOT_X, PLOT_Y, PLOT_W, PLOT_H, paint_of(COL_PANEL));
}

void draw_grid(const PixelTarget& t)
{
  const Paint grid = paint_of(COL_GRID);
  for (int v = -72; v <= 0; v += 12) {
    hline(t, PLOT_X, PLOT_RIGHT, db_to_y(v), 1.0, grid);
  }
  for (int k = 0; k <= 4; ++k) {
    vline(t, k * 0.25 * PLOT_W + PLOT_X, PLOT_Y, PLOT_BOTTOM, 1.0, grid); // edges, quarter points
  }
}

void draw_scales(cairo_t* cr) noexcept
{
  char label[8]; // the longest, "-72", has three characters
  for (int v = -72; v <= 0; v += 24) {
    std::snprintf(label, sizeof label, "%d", v);
    draw_text(cr, label, 16, db_to_y(v) + 3, 9, COL_TEXT);
  }

  // The frame's only save/restore: the title reads upwards from (14, 224).
  cairo_save(cr);
  cairo_translate(cr, 14, 224);
  cairo_rotate(cr, -std::numbers::pi / 2);
  draw_text(cr, "Key level (dB)", 0, 0, 10, COL_TEXT);
  cairo_restore(cr);

  draw_text(cr, "last 10 s", 704, 366, 9, COL_TEXT);
}

// The GR area: under the gain-reduction curve, down to the baseline, from the oldest sample's x
// to the right edge.
void draw_gr_area(const PixelTarget& t, FrameScratch& fs, const UiInstance& ui, int n)
{
  const double s    = t.scale;
  const double base = PLOT_BOTTOM * s;
  Point*       pts  = fs.points;
  for (int i = 0; i < n; ++i) {
    pts[i] = Point{ sample_to_x(i, n) * s, gr_to_y(ui.hist[SERIES_GR][history_slot(ui, i)]) * s };
  }
  Rasterizer& r = fs.raster;
  for (int i = 1; i < n; ++i) {
    r.add_edge(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
  }
  r.fill_to_baseline(t, paint_of(COL_GR, 0.45), base); // with vertical ends at both x's
}

void draw_trace(const PixelTarget& t, FrameScratch& fs, const UiInstance& ui, int n, int series,
                Rgb colour, double width)
{
  const double s = t.scale;
  for (int i = 0; i < n; ++i) {
    fs.points[i] =
      Point{ sample_to_x(i, n) * s, level_to_y(ui.hist[series][history_slot(ui, i)]) * s };
  }
  add_polyline_stroke(fs.raster, fs.points, n, width / 2 * s, fs.joints);
  fs.raster.fill(t, paint_of(colour));
}

void draw_history(cairo_t* cr, const UiInstance& ui) noexcept
{
  const int n = ui.hist_count;
  if (n < 2) {
    return; // a single sample makes no line
  }
  FrameScratch* fs = frame_scratch(cr);
  DirectPixels  px(cr);
  if (fs == nullptr || !px.ok()) {
    return;
  }
  draw_gr_area(px.target(), *fs, ui, n);
  draw_trace(px.target(), *fs, ui, n, SERIES_KEY, COL_KEY, 1.5);
  draw_trace(px.target(), *fs, ui, n, SERIES_SOURCE, COL_SOURCE, 1.0);
  draw_trace(px.target(), *fs, ui, n, SERIES_OUT, COL_OUT, 1.0); // on top
}

// The dragged line is drawn thicker.
double line_width(bool dragged) noexcept
{
  return dragged ? 2.5 : 1.2;
}

void draw_parameter_lines(cairo_t* cr, const UiInstance& ui) noexcept
{
  // Each port value is read once: the host may store a new one at any moment.
  const double ty = db_to_y(relaxed_load(ui.threshold_db));
  const double ay = gr_to_y(relaxed_load(ui.amount_db));
  {
    DirectPixels px(cr);
    if (px.ok()) {
      hline(px.target(), PLOT_X, PLOT_RIGHT, ty, line_width(ui.drag_mode == DRAG_THRESHOLD),
            paint_of(COL_THRESHOLD));
      hline(px.target(), PLOT_X, PLOT_RIGHT, ay, line_width(ui.drag_mode == DRAG_AMOUNT),
            paint_of(COL_AMOUNT));
    }
  }
  draw_text(cr, "Amt", 50, ay - 4, 9, COL_AMOUNT); // just above the line's left end
}

void draw_gr_labels(cairo_t* cr) noexcept
{
  char label[8];
  for (int o = 0; o <= 48; o += 12) {
    std::snprintf(label, sizeof label, "%d", -o); // o dB of reduction reads -o
    draw_text(cr, label, 736, gr_to_y(o) + 3, 8, COL_GR_SCALE);
  }
}

void draw_legend(cairo_t* cr) noexcept
{
  struct Entry {
    const char* text;
    double      x;
    Rgb         colour;
  };
  static constexpr Entry entries[] = {
    { "Key", 54, COL_KEY },  { "Source", 80, COL_SOURCE },
    { "Out", 124, COL_OUT }, { "Threshold", 152, COL_THRESHOLD },
    { "GR", 218, COL_GR },   { "Amt", 242, COL_AMOUNT },
  };
  for (const Entry& e : entries) {
    draw_text(cr, e.text, e.x, 30, 9, e.colour);
  }
}

} // namespace

void draw_graph_background(UiInstance& ui) noexcept
{
  DirectPixels px(ui.img_cr);
  if (px.ok()) {
    draw_background_and_plot(px.target());
    draw_grid(px.target());
  }
}

void draw_graph_scales(UiInstance& ui) noexcept
{
  draw_scales(ui.img_cr);
}

void draw_graph_history(UiInstance& ui) noexcept
{
  draw_history(ui.img_cr, ui);
}

void draw_graph_lines(UiInstance& ui) noexcept
{
  cairo_t* cr = ui.img_cr;
  draw_parameter_lines(cr, ui);
  draw_gr_labels(cr);
  draw_legend(cr); // last, over anything that passes beneath it
}

void draw_graph_panel(UiInstance& ui) noexcept
{
  draw_graph_background(ui);
  draw_graph_scales(ui);
  draw_graph_history(ui);
  draw_graph_lines(ui);
}

} // namespace kelvorande
