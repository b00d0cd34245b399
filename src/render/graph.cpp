#include "render/graph.hpp"

#include "meters/history.hpp"
#include "render/canvas.hpp"
#include "render/graph_levels.hpp"
#include "render/paint.hpp"

#include <cstdio>
#include <numbers>

// Every coordinate handed to cairo here comes from db_to_y, gr_to_y, sample_to_x or a constant.
// The mappings give NaN and the infinities a place on the plot, so no value from a port or the
// meter file can put img_cr into cairo's sticky error state and freeze every later frame.

namespace kelvorande {

namespace {

void line(cairo_t* cr, double x0, double y0, double x1, double y1) noexcept
{
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void draw_plot_area(cairo_t* cr) noexcept
{
  set_colour(cr, COL_PANEL);
  cairo_rectangle(cr, PLOT_X, PLOT_Y, PLOT_W, PLOT_H);
  cairo_fill(cr);
}

void draw_grid(cairo_t* cr) noexcept
{
  for (int v = -72; v <= 0; v += 12) {
    cairo_set_line_width(cr, 1.0);
    set_colour(cr, COL_GRID);
    const double y = db_to_y(v);
    line(cr, PLOT_X, y, PLOT_RIGHT, y);
  }
  for (int k = 0; k <= 4; ++k) {
    cairo_set_line_width(cr, 1.0);
    set_colour(cr, COL_GRID);
    const double x = k * 0.25 * PLOT_W + PLOT_X; // both edges and the quarter points
    line(cr, x, PLOT_Y, x, PLOT_BOTTOM);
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

void draw_gr_area(cairo_t* cr, const UiInstance& ui, int n) noexcept
{
  set_colour(cr, COL_GR, 0.45);
  cairo_move_to(cr, sample_to_x(0, n), PLOT_BOTTOM);
  for (int i = 0; i < n; ++i) {
    cairo_line_to(cr, sample_to_x(i, n), gr_to_y(ui.hist[SERIES_GR][history_slot(ui, i)]));
  }
  cairo_line_to(cr, PLOT_RIGHT, PLOT_BOTTOM);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void draw_trace(cairo_t* cr, const UiInstance& ui, int n, int series, Rgb colour,
                double width) noexcept
{
  set_colour(cr, colour);
  cairo_set_line_width(cr, width);
  for (int i = 0; i < n; ++i) {
    const double x = sample_to_x(i, n);
    const double y = level_to_y(ui.hist[series][history_slot(ui, i)]);
    if (i == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_stroke(cr);
}

void draw_history(cairo_t* cr, const UiInstance& ui) noexcept
{
  const int n = ui.hist_count;
  if (n < 2) {
    return; // a single sample makes no line
  }
  draw_gr_area(cr, ui, n);
  draw_trace(cr, ui, n, SERIES_KEY, COL_KEY, 1.5);
  draw_trace(cr, ui, n, SERIES_SOURCE, COL_SOURCE, 1.0);
  draw_trace(cr, ui, n, SERIES_OUT, COL_OUT, 1.0); // on top
}

// The dragged line is drawn thicker.
double line_width(bool dragged) noexcept
{
  return dragged ? 2.5 : 1.2;
}

void draw_parameter_lines(cairo_t* cr, const UiInstance& ui) noexcept
{
  // Each port value is read once: the host may store a new one at any moment.
  const float threshold = relaxed_load(ui.threshold_db);
  set_colour(cr, COL_THRESHOLD);
  cairo_set_line_width(cr, line_width(ui.drag_mode == DRAG_THRESHOLD));
  const double ty = db_to_y(threshold);
  line(cr, PLOT_X, ty, PLOT_RIGHT, ty);

  const float amount = relaxed_load(ui.amount_db);
  set_colour(cr, COL_AMOUNT);
  cairo_set_line_width(cr, line_width(ui.drag_mode == DRAG_AMOUNT));
  const double ay = gr_to_y(amount);
  line(cr, PLOT_X, ay, PLOT_RIGHT, ay);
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
  cairo_t* cr = ui.img_cr;
  set_colour(cr, COL_BACKGROUND);
  cairo_paint(cr);
  draw_plot_area(cr);
  draw_grid(cr);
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
