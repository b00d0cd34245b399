// SPDX-License-Identifier: ISC
// A colour as cairo takes it: red, green and blue from 0 to 1. The palette is made of them, and
// the rasterizer draws in them.
#pragma once

namespace kelvorande {

struct Rgb {
  double r, g, b;
};

} // namespace kelvorande
