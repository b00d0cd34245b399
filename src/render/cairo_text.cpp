// SPDX-License-Identifier: ISC
#include "render/cairo_text.hpp"

namespace kelvorande {

void set_colour(cairo_t* cr, Rgb colour) noexcept
{
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

void set_font(cairo_t* cr, double size) noexcept
{
  // Both calls change only the context's current font, so it stays in force for later texts until
  // something replaces it.
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void show_text(cairo_t* cr, const char* text, double x, double y, Rgb colour) noexcept
{
  set_colour(cr, colour);
  // cairo_show_text starts at the current point and moves it past the text, so without this step a
  // text would continue where the last one ended.
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text);
}

void draw_text(cairo_t* cr, const char* text, double x, double y, double size, Rgb colour) noexcept
{
  set_font(cr, size);
  show_text(cr, text, x, y, colour);
}

} // namespace kelvorande
