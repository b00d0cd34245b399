#include "render/draw.hpp"

#include "render/controls.hpp"
#include "render/graph.hpp"

namespace kelvorande {

void render_frame(UiInstance& ui) noexcept
{
  draw_graph_panel(ui);
  draw_control_panel(ui);
}

void present(UiInstance& ui) noexcept
{
  cairo_set_source_surface(ui.win_cr, ui.img_surface, 0, 0);
  cairo_paint(ui.win_cr);
  cairo_surface_flush(ui.win_surface);
}

void draw(UiInstance& ui) noexcept
{
  render_frame(ui);
  present(ui);
}

} // namespace kelvorande
