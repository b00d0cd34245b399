// SPDX-License-Identifier: ISC
// Four columns at once with 128-bit vectors: the running sums and masks are those of the columns
// one by one, lane for lane.
#include "raster/composite.hpp"

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace kelvorande {

#if defined(__SSE2__)

namespace {

// pixman's rounding multiply in each 16-bit lane (both factors at most 255).
inline __m128i mul_un8_16(__m128i x, __m128i y)
{
  // (t + (t >> 8)) >> 8 is the high half of t * 257.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(0x80));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// The paint over four neighbouring pixels, each at its own coverage (0..255 in 32-bit lanes):
// the same arithmetic as blend_pixel, and pixels at coverage 0 are left as they are.
template<bool Opaque>
inline void blend4(uint32_t* px, __m128i m, __m128i src16, __m128i alpha16)
{
  const __m128i zero = _mm_setzero_si128();
  const __m128i d    = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
  const __m128i m16  = _mm_packs_epi32(m, m);
  const __m128i mm   = _mm_unpacklo_epi16(m16, m16);
  const __m128i m_lo = _mm_unpacklo_epi32(mm, mm); // pixels 0 and 1, each in four lanes
  const __m128i m_hi = _mm_unpackhi_epi32(mm, mm);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i k_lo = _mm_sub_epi16(full, Opaque ? m_lo : mul_un8_16(alpha16, m_lo));
  const __m128i k_hi = _mm_sub_epi16(full, Opaque ? m_hi : mul_un8_16(alpha16, m_hi));
  const __m128i r_lo =
    _mm_add_epi16(mul_un8_16(src16, m_lo), mul_un8_16(_mm_unpacklo_epi8(d, zero), k_lo));
  const __m128i r_hi =
    _mm_add_epi16(mul_un8_16(src16, m_hi), mul_un8_16(_mm_unpackhi_epi8(d, zero), k_hi));
  const __m128i out  = _mm_and_si128(_mm_packus_epi16(r_lo, r_hi), _mm_set1_epi32(0x00ffffff));
  const __m128i keep = _mm_cmpeq_epi32(m, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(px),
                   _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out)));
}

// The paint as the four-column steps use it.
struct FourPaint {
  __m128i src16, alpha16, solid;
  bool    opaque;
};

FourPaint four_paint(const Paint& paint)
{
  const __m128i solid = _mm_set1_epi32(static_cast<int>(paint.pixel()));
  return FourPaint{ _mm_unpacklo_epi8(solid, _mm_setzero_si128()),
                    _mm_set1_epi16(static_cast<short>(paint.a)), solid, paint.a == 255 };
}

// Coverage 0..255 of each column from its running sum.
inline __m128i mask_of4(__m128 sum)
{
  const __m128 cover = _mm_min_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), sum), _mm_set1_ps(1.0f));
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cover, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
}

// The paint over four pixels at their coverages; nothing to do at coverage 0 throughout, and an
// opaque paint at full coverage throughout is a plain store.
inline void blend_masked(uint32_t* px, __m128i m, const FourPaint& fp)
{
  const __m128i zero = _mm_setzero_si128();
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, zero)) == 0xffff) {
    return;
  }
  if (fp.opaque) {
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, _mm_set1_epi32(255))) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(px), fp.solid);
      return;
    }
    blend4<true>(px, m, fp.src16, fp.alpha16);
  } else {
    blend4<false>(px, m, fp.src16, fp.alpha16);
  }
}

// Asks for the row FETCH_AHEAD rows below row r, where the image has one.
inline void fetch_ahead(const PixelTarget& t, const uint32_t* row_px, int r)
{
  if (r <= t.height - 1 - FETCH_AHEAD) {
    _mm_prefetch(reinterpret_cast<const char*>(row_px + FETCH_AHEAD * t.stride), _MM_HINT_T0);
  }
}

// The columns' whole shares from `cell` (their row `top`) down to row `bottom`, times the share
// of the baseline's row that lies below it.
inline __m128 baseline_cut(const float* cell, int top, int bottom, float base_cut)
{
  __m128 cut = _mm_setzero_ps();
  for (int r = top; r <= bottom; ++r, cell += CELL_LANES) {
    cut = _mm_add_ps(cut, _mm_loadu_ps(cell));
  }
  return _mm_mul_ps(cut, _mm_set1_ps(base_cut));
}

// The area's body below the cells, from the row after `bottom` (at `px`) to `last_row`, at the
// columns' final shares `sum`, and at `cut` less on the baseline's row; a row of it that repeats
// the one above costs a compare.
inline void composite_body(const PixelTarget& t, const FourPaint& fp, uint32_t* px, int bottom,
                           int base_row, int last_row, __m128 sum, __m128 cut)
{
  const __m128i m    = mask_of4(sum);
  __m128i       seen = _mm_setzero_si128(), made = seen; // the last row blended: before, after
  bool          have = false;
  for (int r = bottom + 1; r <= last_row; ++r, px += t.stride) {
    fetch_ahead(t, px, r);
    if (r == base_row) {
      blend_masked(px, mask_of4(_mm_sub_ps(sum, cut)), fp);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
    if (have && _mm_movemask_epi8(_mm_cmpeq_epi32(d, seen)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(px), made);
      continue;
    }
    blend_masked(px, m, fp);
    seen = d;
    have = true;
    made = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
  }
}

// Four columns at once, row by row from the first touched cell of any of them to the last. The
// running sums and masks are those of the columns one by one; rows between spans cost a vector
// step instead of bookkeeping. With a baseline (`last_row` its last row, `row` the row it
// crosses, `cut` the share of that row below it), the area's body below the cells follows.
template<bool HasBase>
void composite_group(const PixelTarget& t, const Paint& paint, const BlockCells& cells, int c,
                     int k, const Baseline& base) noexcept
{
  // Kept apart from `base`, which the pixel stores could otherwise be taken to change.
  const int base_row = base.row, last_row = base.last_row;
  int       top, bottom;
  cells.rows_of(k, CELL_LANES, top, bottom);
  if (bottom < 0) {
    return;
  }
  const FourPaint fp   = four_paint(paint);
  float*          cell = cells.column(k) + static_cast<ptrdiff_t>(top) * CELL_LANES;
  __m128          cut  = _mm_setzero_ps(); // the baseline row's share of the columns
  if constexpr (HasBase) {
    cut = baseline_cut(cell, top, bottom, base.cut);
  }

  const int last = std::min(bottom, last_row);
  uint32_t* px   = t.data + static_cast<ptrdiff_t>(top) * t.stride + c;
  __m128    sum  = _mm_setzero_ps();
  for (int r = top; r <= bottom; ++r, cell += CELL_LANES, px += t.stride) {
    fetch_ahead(t, px, r);
    sum = _mm_add_ps(sum, _mm_loadu_ps(cell));
    _mm_storeu_ps(cell, _mm_setzero_ps());
    if (r <= last) {
      blend_masked(px, mask_of4(HasBase && r == base_row ? _mm_sub_ps(sum, cut) : sum), fp);
    }
  }
  if constexpr (HasBase) {
    composite_body(t, fp, px, bottom, base_row, last_row, sum, cut);
  }
}

} // namespace

void composite_four(const PixelTarget& t, const Paint& paint, const BlockCells& cells, int c, int k,
                    const Baseline& base) noexcept
{
  base.on ? composite_group<true>(t, paint, cells, c, k, base)
          : composite_group<false>(t, paint, cells, c, k, base);
}

#endif

} // namespace kelvorande
