#include "render/graph.hpp"

#include "render/canvas.hpp"

namespace kelvorande {

void draw_graph_panel(UiInstance& ui) noexcept
{
  cairo_t* cr = ui.img_cr;
  cairo_set_source_rgb(cr, COL_BACKGROUND.r, COL_BACKGROUND.g, COL_BACKGROUND.b);
  cairo_paint(cr);
}

} // namespace kelvorande
