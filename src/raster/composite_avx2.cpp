// SPDX-License-Identifier: ISC
// Eight columns at once with 256-bit vectors, for processors that have them (chosen at run time,
// so the module still loads on any x86-64). The arithmetic is that of the four-column compositor
// lane for lane, so both give the same pixels.
//
// Only the functions marked for AVX2 use its instructions; nothing in this file is compiled for
// it as a whole, so no shared inline code built for AVX2 can end up called elsewhere. Helpers
// are plain functions, not lambdas: a lambda would not take its enclosing function's target.
#include "raster/composite.hpp"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#  define KELVORANDE_WIDE_VECTORS 1
#  include <immintrin.h>
#endif

namespace kelvorande {

#if defined(KELVORANDE_WIDE_VECTORS)

bool eight_columns_available() noexcept
{
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}

namespace {

#  define WIDE_FN __attribute__((target("avx2"))) inline

// pixman's rounding multiply in each 16-bit lane (both factors at most 255).
WIDE_FN __m256i mul_un8_16x(__m256i x, __m256i y)
{
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(0x80));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// Coverage 0..255 of each column from its running sum.
WIDE_FN __m256i mask_of8(__m256 sum)
{
  const __m256 cover =
    _mm256_min_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), sum), _mm256_set1_ps(1.0f));
  return _mm256_cvttps_epi32(
    _mm256_add_ps(_mm256_mul_ps(cover, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

struct WidePaint {
  __m256i src16, alpha16, solid;
  bool    opaque;
};

// The paint over eight neighbouring pixels, each at its own coverage; pixels at coverage 0 are
// left as they are. The 8-bit unpacking works within each 128-bit half, and so does the packing
// back: pixels come out in their places.
WIDE_FN void blend8(uint32_t* px, __m256i m, const WidePaint& wp)
{
  const __m256i zero = _mm256_setzero_si256();
  if (_mm256_testz_si256(m, m) != 0) { // every coverage 0
    return;
  }
  auto* at = reinterpret_cast<__m256i*>(px);
  // Every coverage 255: coverages are 0..255, so that is all of the low byte's bits set.
  if (wp.opaque && _mm256_testc_si256(m, _mm256_set1_epi32(255)) != 0) {
    _mm256_storeu_si256(at, wp.solid);
    return;
  }
  const __m256i d    = _mm256_loadu_si256(at);
  const __m256i m16  = _mm256_packs_epi32(m, m);
  const __m256i mm   = _mm256_unpacklo_epi16(m16, m16);
  const __m256i m_lo = _mm256_unpacklo_epi32(mm, mm); // pixels 0, 1 and 4, 5: four lanes each
  const __m256i m_hi = _mm256_unpackhi_epi32(mm, mm); // pixels 2, 3 and 6, 7
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i k_lo = _mm256_sub_epi16(full, wp.opaque ? m_lo : mul_un8_16x(wp.alpha16, m_lo));
  const __m256i k_hi = _mm256_sub_epi16(full, wp.opaque ? m_hi : mul_un8_16x(wp.alpha16, m_hi));
  const __m256i r_lo =
    _mm256_add_epi16(mul_un8_16x(wp.src16, m_lo), mul_un8_16x(_mm256_unpacklo_epi8(d, zero), k_lo));
  const __m256i r_hi =
    _mm256_add_epi16(mul_un8_16x(wp.src16, m_hi), mul_un8_16x(_mm256_unpackhi_epi8(d, zero), k_hi));
  const __m256i out =
    _mm256_and_si256(_mm256_packus_epi16(r_lo, r_hi), _mm256_set1_epi32(0x00ffffff));
  const __m256i keep = _mm256_cmpeq_epi32(m, zero);
  _mm256_storeu_si256(at, _mm256_blendv_epi8(out, d, keep));
}

// Row r of two neighbouring four-column groups of cells as one vector.
WIDE_FN __m256 load_cells(const float* a, const float* b)
{
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a)), _mm_loadu_ps(b), 1);
}

WIDE_FN void clear_cells(float* a, float* b)
{
  _mm_storeu_ps(a, _mm_setzero_ps());
  _mm_storeu_ps(b, _mm_setzero_ps());
}

template<bool HasBase>
__attribute__((target("avx2"))) void composite_wide(const PixelTarget& t, const Paint& paint,
                                                    const BlockCells& cells, int c, int k,
                                                    const Baseline& base) noexcept
{
  const int   base_row = base.row, last_row = base.last_row;
  const float base_cut = base.cut;
  int         top, bottom;
  cells.rows_of(k, 2 * CELL_LANES, top, bottom); // two neighbouring groups of cells
  if (bottom < 0) {
    return;
  }
  const int       fetch_last = t.height - 1 - FETCH_AHEAD;
  const WidePaint wp{
    _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(paint.pixel())),
                         _mm256_setzero_si256()),
    _mm256_set1_epi16(static_cast<short>(paint.a)),
    _mm256_set1_epi32(static_cast<int>(paint.pixel())),
    paint.a == 255,
  };

  float* cell_a = cells.column(k) + static_cast<ptrdiff_t>(top) * CELL_LANES;
  float* cell_b = cells.column(k + CELL_LANES) + static_cast<ptrdiff_t>(top) * CELL_LANES;

  // The columns' whole shares, for the baseline's row.
  __m256 cut = _mm256_setzero_ps();
  if constexpr (HasBase) {
    for (int r = top; r <= bottom; ++r) {
      const ptrdiff_t o = static_cast<ptrdiff_t>(r - top) * CELL_LANES;
      cut               = _mm256_add_ps(cut, load_cells(cell_a + o, cell_b + o));
    }
    cut = _mm256_mul_ps(cut, _mm256_set1_ps(base_cut));
  }

  const int last = std::min(bottom, last_row);
  uint32_t* px   = t.data + static_cast<ptrdiff_t>(top) * t.stride + c;
  __m256    sum  = _mm256_setzero_ps();
  for (int r = top; r <= bottom; ++r, cell_a += CELL_LANES, cell_b += CELL_LANES, px += t.stride) {
    if (r <= fetch_last) {
      _mm_prefetch(reinterpret_cast<const char*>(px + FETCH_AHEAD * t.stride), _MM_HINT_T0);
    }
    sum = _mm256_add_ps(sum, load_cells(cell_a, cell_b));
    clear_cells(cell_a, cell_b);
    if (r <= last) {
      blend8(px, mask_of8(HasBase && r == base_row ? _mm256_sub_ps(sum, cut) : sum), wp);
    }
  }
  if constexpr (HasBase) {
    // The area's body below the cells, at the columns' final shares; a row that repeats the one
    // above costs a compare.
    const __m256i m    = mask_of8(sum);
    __m256i       seen = _mm256_setzero_si256(), made = seen;
    bool          have = false;
    for (int r = bottom + 1; r <= last_row; ++r, px += t.stride) {
      if (r <= fetch_last) {
        _mm_prefetch(reinterpret_cast<const char*>(px + FETCH_AHEAD * t.stride), _MM_HINT_T0);
      }
      auto* at = reinterpret_cast<__m256i*>(px);
      if (r == base_row) {
        blend8(px, mask_of8(_mm256_sub_ps(sum, cut)), wp);
        continue;
      }
      const __m256i d = _mm256_loadu_si256(at);
      if (have && _mm256_movemask_epi8(_mm256_cmpeq_epi32(d, seen)) == -1) {
        _mm256_storeu_si256(at, made);
        continue;
      }
      blend8(px, m, wp);
      seen = d;
      have = true;
      made = _mm256_loadu_si256(at);
    }
  }
}

} // namespace

void composite_eight(const PixelTarget& t, const Paint& paint, const BlockCells& cells, int c,
                     int k, const Baseline& base) noexcept
{
  base.on ? composite_wide<true>(t, paint, cells, c, k, base)
          : composite_wide<false>(t, paint, cells, c, k, base);
}

#else

bool eight_columns_available() noexcept
{
  return false;
}

void composite_eight(const PixelTarget&, const Paint&, const BlockCells&, int, int,
                     const Baseline&) noexcept
{
}

#endif

} // namespace kelvorande
