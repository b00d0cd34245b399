// SPDX-License-Identifier: ISC
#include "render/draw.hpp"

#include "render/controls.hpp"
#include "render/frame.hpp"
#include "render/frame_scratch.hpp"
#include "render/graph.hpp"

namespace kelvorande {

void render_frame(FrameTarget& target, const UiState& ui) noexcept
{
  // Before the first pixel: an image shared with the X server may still be read for the last
  // frame's presentation, and the flush waits for that.
  cairo_surface_flush(target.shown_surface != nullptr ? target.shown_surface : target.img_surface);
  FramePainter p(target.img_cr, frame_scratch(target));
  draw_graph_panel(p, ui);
  draw_control_panel(p, ui);
}

void copy_to_window(FrameTarget& target) noexcept
{
  cairo_surface_t* shown = target.img_surface;
  if (target.shown_surface != nullptr) { // drawn through the view: the shown image must hear of it
    cairo_surface_flush(target.img_surface);
    cairo_surface_mark_dirty(target.shown_surface);
    shown = target.shown_surface;
  }
  // The window surface keeps the canvas's size whatever size a host gives the window: the paint
  // covers the canvas only, not the columns the shown image is padded with, and the server's
  // background fills the rest of a larger window.
  cairo_set_source_surface(target.win_cr, shown, 0, 0);
  cairo_paint(target.win_cr);
  cairo_surface_flush(target.win_surface);
}

void draw(FrameTarget& target, const UiState& ui) noexcept
{
  render_frame(target, ui);
  copy_to_window(target);
}

} // namespace kelvorande
