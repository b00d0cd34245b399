// SPDX-License-Identifier: ISC
// Colour and text helpers of the frame painter: every text sets its own colour and font just
// before it draws, so these are called right at the point of drawing.
#pragma once

#include "render/canvas.hpp"

#include <cairo.h>

namespace kelvorande {

// Opaque source colour.
void set_colour(cairo_t* cr, Rgb colour) noexcept;

// The font of every text: "Sans", normal slant and weight, of the given size.
void set_font(cairo_t* cr, double size) noexcept;

// Text in the font last set, of the given colour, its baseline starting at (x, y). For a text
// that is measured first, between set_font and this.
void show_text(cairo_t* cr, const char* text, double x, double y, Rgb colour) noexcept;

// Text in "Sans", normal slant and weight, of the given size and colour, its baseline starting
// at (x, y).
void draw_text(cairo_t* cr, const char* text, double x, double y, double size, Rgb colour) noexcept;

} // namespace kelvorande
