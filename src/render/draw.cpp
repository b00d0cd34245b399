// SPDX-License-Identifier: ISC
#include "render/draw.hpp"

#include "host/instance.hpp"
#include "render/controls.hpp"
#include "render/frame.hpp"
#include "render/frame_scratch.hpp"
#include "render/graph.hpp"

namespace kelvorande {

void render_frame(UiInstance& ui) noexcept
{
  // Before the first pixel: an image shared with the X server may still be read for the last
  // frame's presentation, and the flush waits for that.
  cairo_surface_flush(ui.shown_surface != nullptr ? ui.shown_surface : ui.img_surface);
  FramePainter p(ui.img_cr, frame_scratch(ui));
  draw_graph_panel(p, ui);
  draw_control_panel(p, ui);
}

void present(UiInstance& ui) noexcept
{
  cairo_surface_t* shown = ui.img_surface;
  if (ui.shown_surface != nullptr) { // drawn through the view: the shown image must hear of it
    cairo_surface_flush(ui.img_surface);
    cairo_surface_mark_dirty(ui.shown_surface);
    shown = ui.shown_surface;
  }
  // The window surface keeps the canvas's size whatever size a host gives the window: the paint
  // covers the canvas only, not the columns the shown image is padded with, and the server's
  // background fills the rest of a larger window.
  cairo_set_source_surface(ui.win_cr, shown, 0, 0);
  cairo_paint(ui.win_cr);
  cairo_surface_flush(ui.win_surface);
}

void draw(UiInstance& ui) noexcept
{
  render_frame(ui);
  present(ui);
}

} // namespace kelvorande
