// Axis-aligned rectangles and rectangular rings straight into the image, each pixel given the
// exact share of it that the shape covers.
#pragma once

#include "render/pixels.hpp"

namespace kelvorande {

// Axis-aligned rectangle from (x0, y0) to (x1, y1) in device pixels, edges anti-aliased by the
// share of each pixel that they cover.
void fill_rect(const PixelTarget& t, double x0, double y0, double x1, double y1,
               const Paint& paint) noexcept;

// The ring between an outer rectangle and an inner one inside it (a stroked rectangle).
void fill_ring(const PixelTarget& t, const double outer[4], const double inner[4],
               const Paint& paint) noexcept;

} // namespace kelvorande
