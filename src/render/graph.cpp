// SPDX-License-Identifier: ISC
#include "render/graph.hpp"

#include "render/canvas.hpp"
#include "render/faces.hpp"
#include "state/history.hpp"

#include <cstdio>

// Every coordinate drawn here comes from db_to_y, gr_to_y, level_to_y, sample_to_x or a constant.
// The mappings give NaN and the infinities a place on the plot. The shapes go to the rasterizer;
// only the text positions reach cairo, where no value from a port or the meter file can then put
// img_cr into the sticky error state that would freeze every later frame.

namespace kelvorande {

namespace {

// The dragged line is drawn thicker.
double line_width(bool dragged) noexcept
{
  return dragged ? 2.5 : 1.2;
}

// Sample i of `series` at (sample_to_x(i, n), ToY(sample)), oldest first.
template<auto ToY>
void history_points(Point* points, const UiState& ui, int n, int series) noexcept
{
  for (int i = 0; i < n; ++i) {
    points[i] = Point{ sample_to_x(i, n), ToY(ui.hist[series][history_slot(ui, i)]) };
  }
}

// The GR area: under the gain-reduction curve, down to the plot's bottom edge, from the oldest
// sample's x to the right edge.
void draw_gr_area(FramePainter& p, const UiState& ui, int n) noexcept
{
  Point points[HISTORY_LEN];
  history_points<gr_to_y>(points, ui, n, SERIES_GR);
  p.area_to_baseline(points, n, PLOT_BOTTOM, COL_GR, 0.45);
}

void draw_trace(FramePainter& p, const UiState& ui, int n, int series, Rgb colour,
                double width) noexcept
{
  Point points[HISTORY_LEN];
  history_points<level_to_y>(points, ui, n, series);
  p.polyline(points, n, width, colour);
}

} // namespace

// The canvas background, then the plot area over it, then the grid: lines every 12 dB, and at
// the plot's edges and quarter points.
void draw_graph_background(FramePainter& p) noexcept
{
  p.background(COL_BACKGROUND, OPAQUE_FACES);
  p.face(PLOT_FACE);
  for (int v = -72; v <= 0; v += 12) {
    p.hline(PLOT_X, PLOT_RIGHT, db_to_y(v), 1.0, COL_GRID);
  }
  for (int k = 0; k <= 4; ++k) {
    p.vline(k * 0.25 * PLOT_W + PLOT_X, PLOT_Y, PLOT_BOTTOM, 1.0, COL_GRID);
  }
}

void draw_graph_scales(FramePainter& p) noexcept
{
  char label[8]; // the longest, "-72", has three characters
  for (int v = -72; v <= 0; v += 24) {
    std::snprintf(label, sizeof label, "%d", v);
    p.text(label, 16, db_to_y(v) + 3, 9, COL_TEXT);
  }
  p.text_upwards("Key level (dB)", 14, 224, 10, COL_TEXT);
  p.text("last 10 s", 704, 366, 9, COL_TEXT);
}

void draw_graph_history(FramePainter& p, const UiState& ui) noexcept
{
  const int n = ui.hist_count;
  if (n < 2) {
    return; // a single sample makes no line
  }
  draw_gr_area(p, ui, n);
  draw_trace(p, ui, n, SERIES_KEY, COL_KEY, 1.5);
  draw_trace(p, ui, n, SERIES_SOURCE, COL_SOURCE, 1.0);
  draw_trace(p, ui, n, SERIES_OUT, COL_OUT, 1.0); // on top
}

void draw_graph_lines(FramePainter& p, const UiState& ui) noexcept
{
  // Each port value is read once: the host may store a new one at any moment.
  const double ty = db_to_y(relaxed_load(ui.threshold_db));
  const double ay = gr_to_y(relaxed_load(ui.amount_db));
  p.hline(PLOT_X, PLOT_RIGHT, ty, line_width(ui.drag_mode == DRAG_THRESHOLD), COL_THRESHOLD);
  p.hline(PLOT_X, PLOT_RIGHT, ay, line_width(ui.drag_mode == DRAG_AMOUNT), COL_AMOUNT);
  p.text("Amt", 50, ay - 4, 9, COL_AMOUNT); // just above the line's left end

  char label[8];
  for (int o = 0; o <= static_cast<int>(GR_MAX); o += 12) {
    std::snprintf(label, sizeof label, "%d", -o); // o dB of reduction reads -o
    p.text(label, 736, gr_to_y(o) + 3, 8, COL_GR_SCALE);
  }

  // The legend last, over anything that passes beneath it.
  struct Entry {
    const char* text;
    double      x;
    Rgb         colour;
  };
  static constexpr Entry legend[] = {
    { "Key", 54, COL_KEY },  { "Source", 80, COL_SOURCE },
    { "Out", 124, COL_OUT }, { "Threshold", 152, COL_THRESHOLD },
    { "GR", 218, COL_GR },   { "Amt", 242, COL_AMOUNT },
  };
  for (const Entry& e : legend) {
    p.text(e.text, e.x, 30, 9, e.colour);
  }
}

void draw_graph_panel(FramePainter& p, const UiState& ui) noexcept
{
  draw_graph_background(p);
  draw_graph_scales(p);
  draw_graph_history(p, ui);
  draw_graph_lines(p, ui);
}

} // namespace kelvorande
