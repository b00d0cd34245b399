// SPDX-License-Identifier: ISC
#include "strip_picture.hpp"

#include "ducker_settings.hpp"
#include "palette.hpp"

#include <algorithm>
#include <cmath>

namespace kelvorande::ducker {
namespace {

// The reduction's depth grows on a compressed scale, so that the usual few dB are not a sliver
// at 20 pixels of height: depth = ln(1 + gr / knee) / ln(1 + 48 / knee), which puts 6 dB at 36 %
// of the height, 15 dB at 61 % and the deepest reduction, 48 dB, at the bottom edge.
constexpr double GR_KNEE_DB = 4.0;
// Less than this stays off the picture (a tenth of a pixel at 100 pixels of height), so a
// release's tail ends.
constexpr double GR_FLOOR_DB = 0.01;
// The key's level axis, as the graph's: 0 dB at the top edge, -72 dB at the bottom; below that
// no trace.
constexpr double KEY_RANGE_DB = -THRESHOLD_DB.min;
const float      KEY_FLOOR    = std::pow(10.0f, static_cast<float>(-KEY_RANGE_DB / 20.0));

uint32_t argb(Rgb c) noexcept
{
  const auto channel = [](double v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  return 0xff000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// `over` laid on `under` with a coverage of `a` (0..1); both opaque.
uint32_t mix(uint32_t under, uint32_t over, double a) noexcept
{
  uint32_t out = 0xff000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const double u = (under >> shift) & 0xffu;
    const double o = (over >> shift) & 0xffu;
    out |= static_cast<uint32_t>(std::lround(u + (o - u) * a)) << shift;
  }
  return out;
}

// Reduction in dB; a gain of 1 or more, or NaN, is none and a gain of 0 or less the deepest.
double reduction_db(float gain) noexcept
{
  if (!(gain < 1.0f)) {
    return 0.0;
  }
  return gain > 0.0f ? -20.0 * std::log10(static_cast<double>(gain)) : GR_MAX;
}

// The reduction's depth in pixels from the top edge.
double depth_px(float gain, int height) noexcept
{
  const double gr = std::min(reduction_db(gain), GR_MAX);
  if (gr < GR_FLOOR_DB) {
    return 0.0;
  }
  return height * std::log1p(gr / GR_KNEE_DB) / std::log1p(GR_MAX / GR_KNEE_DB);
}

// The key trace's row from the top edge, or -1 for no trace. Whole rows: a one-pixel line split
// over two rows would show in neither colour at the sizes of a mixer strip. Where the picture has
// three rows or more, the axis leaves the top and bottom rows free for the trace's dark edges, so
// that a loud key reads over the reduction too.
int key_row(float key, int height) noexcept
{
  if (!(key > KEY_FLOOR)) {
    return -1;
  }
  const double db     = std::min(20.0 * std::log10(static_cast<double>(key)), 0.0);
  const int    margin = height >= 3 ? 1 : 0;
  return margin + static_cast<int>(std::lround(-db / KEY_RANGE_DB * (height - 1 - 2 * margin)));
}

} // namespace

uint32_t strip_argb_gr() noexcept
{
  return argb(COL_GR);
}

uint32_t strip_argb_well() noexcept
{
  return argb(COL_WELL);
}

uint32_t strip_argb_key() noexcept
{
  return argb(COL_KEY);
}

bool draws_nothing(StripStep step) noexcept
{
  return depth_px(step.gain, 1) == 0.0 && key_row(step.key, 1) < 0;
}

void draw_strip_picture(const StripStep* steps, uint32_t count, const StripPixels& target) noexcept
{
  const uint32_t well  = strip_argb_well();
  const uint32_t gr    = strip_argb_gr();
  const uint32_t key   = strip_argb_key();
  const int      w     = target.width;
  const int      h     = target.height;
  const auto     shown = static_cast<int64_t>(std::min(count, STRIP_SPAN));
  // Step index of the picture's left edge; negative where the history is shorter.
  const int64_t first    = static_cast<int64_t>(count) - STRIP_SPAN;
  int           last_row = -1; // the trace's row in the column before, or none
  for (int x = 0; x < w; ++x) {
    uint32_t* column = target.data + x;
    for (int y = 0; y < h; ++y) {
      column[static_cast<int64_t>(y) * target.stride] = well;
    }
    // The steps of this column: its share of the span, at least one.
    int64_t lo = first + static_cast<int64_t>(x) * STRIP_SPAN / w;
    int64_t hi = first + (static_cast<int64_t>(x) + 1) * STRIP_SPAN / w;
    hi         = std::max(hi, lo + 1);
    lo         = std::max(lo, static_cast<int64_t>(count) - shown);
    if (lo >= hi) {
      last_row = -1;
      continue;
    }
    float gain = 1.0f, loudest = 0.0f;
    for (int64_t i = lo; i < hi; ++i) {
      gain    = std::fmin(gain, steps[i].gain); // fmin: a NaN gain gives way
      loudest = std::fmax(loudest, steps[i].key);
    }

    // The area from the top edge down to its depth; the pixel it ends in, by its share.
    const double depth = depth_px(gain, h);
    const int    full  = std::min(static_cast<int>(depth), h);
    for (int y = 0; y < full; ++y) {
      column[static_cast<int64_t>(y) * target.stride] = gr;
    }
    if (full < h && depth > full) {
      column[static_cast<int64_t>(full) * target.stride] = mix(well, gr, depth - full);
    }

    // The trace: one pixel thick, joined to the column before by a vertical run between the
    // two rows, with a pixel of the well's dark above and below it, which sets it off from the
    // reduction's red.
    const int row = key_row(loudest, h);
    if (row >= 0) {
      const int from = last_row >= 0 ? std::min(row, last_row) : row;
      const int to   = last_row >= 0 ? std::max(row, last_row) : row;
      for (int y = from; y <= to; ++y) {
        column[static_cast<int64_t>(y) * target.stride] = key;
      }
      if (from > 0) {
        column[static_cast<int64_t>(from - 1) * target.stride] = well;
      }
      if (to + 1 < h) {
        column[static_cast<int64_t>(to + 1) * target.stride] = well;
      }
    }
    last_row = row;
  }
}

} // namespace kelvorande::ducker
