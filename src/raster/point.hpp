// SPDX-License-Identifier: ISC
// A point of an outline: in logical units where the caller works, in device pixels where the
// rasterizer takes it.
#pragma once

namespace kelvorande {

struct Point {
  double x, y;
};

} // namespace kelvorande
