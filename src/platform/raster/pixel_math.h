// Colour arithmetic on four pixels at a time for the rasterizer's pixel
// pipeline, in the compiler's portable vector types: 0xAARRGGBB pixels,
// channels widened to 16 bits for products, exact division by 255, the
// blend factors and the comparison functions as branch-free recipes.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d.h"

namespace raster {

// The per-pixel helpers must melt into the span loop; a call per group of
// four pixels would cost more than the work.
#define LIRAE_HOT [[gnu::always_inline]] inline
#define LIRAE_HOT_LAMBDA __attribute__((always_inline))

// Four pixels of 0xAARRGGBB, and their channels widened to 16 bits two
// pixels at a time, so that products of two channels fit.
using U32x4 = uint32_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U8x16 = uint8_t __attribute__((vector_size(16)));
using U8x8 = uint8_t __attribute__((vector_size(8)));

LIRAE_HOT U32x4 Load4(const uint32_t* p) {
  U32x4 v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

LIRAE_HOT void Store4(uint32_t* p, U32x4 v) { std::memcpy(p, &v, sizeof(v)); }

LIRAE_HOT U32x4 Splat(uint32_t value) { return U32x4{} + value; }

struct Wide {
  U16x8 lo, hi;  // pixels 0-1 and 2-3, channels blue, green, red, alpha
};

// Interleaving with zero bytes and truncating packs: both map to single
// vector instructions.
LIRAE_HOT Wide Widen(U32x4 v) {
  const U8x16 b = reinterpret_cast<U8x16&>(v);
  const U8x16 z{};
  return {
      reinterpret_cast<U16x8>(__builtin_shufflevector(b, z, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23)),
      reinterpret_cast<U16x8>(
          __builtin_shufflevector(b, z, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31))};
}

LIRAE_HOT U32x4 Narrow(U16x8 lo, U16x8 hi) {
  const U8x8 a = __builtin_convertvector(lo, U8x8);
  const U8x8 b = __builtin_convertvector(hi, U8x8);
  const U8x16 packed = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return reinterpret_cast<const U32x4&>(packed);
}

#if !defined(__SSE2__)
LIRAE_HOT U16x8 Min255(U16x8 v) {
  const U16x8 over = reinterpret_cast<U16x8>(v > 255);
  return (v & ~over) | (over & 255);
}
#endif

// As Narrow, with channels above 255 held at 255.
LIRAE_HOT U32x4 NarrowSaturated(U16x8 lo, U16x8 hi) {
#if defined(__SSE2__)
  return reinterpret_cast<U32x4>(_mm_packus_epi16(reinterpret_cast<__m128i>(lo), reinterpret_cast<__m128i>(hi)));
#else
  return Narrow(Min255(lo), Min255(hi));
#endif
}

// Channel by channel a + b, held at 255.
LIRAE_HOT U32x4 AddSaturated(U32x4 a, U32x4 b) {
#if defined(__SSE2__)
  return reinterpret_cast<U32x4>(_mm_adds_epu8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
#else
  const Wide x = Widen(a);
  const Wide y = Widen(b);
  return Narrow(Min255(x.lo + y.lo), Min255(x.hi + y.hi));
#endif
}

// x / 255 rounded, exact for every product of two channels. With t = x +
// 128, (t + (t >> 8)) >> 8 equals (t * 257) >> 16 for all such x (checked
// for every one), which one high-half multiply gives.
LIRAE_HOT U16x8 Div255(U16x8 x) {
  const U16x8 t = x + 128;
#if defined(__SSE2__)
  return reinterpret_cast<U16x8>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(t), _mm_set1_epi16(257)));
#else
  return (t + (t >> 8)) >> 8;
#endif
}

LIRAE_HOT U16x8 AlphaOf(U16x8 v) { return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7); }

inline U16x8 Lanes16(uint16_t value) { return U16x8{} + value; }

// A D3DBLEND factor as a branch-free recipe: the channels it takes from
// the source, the source's alpha, the destination or the destination's
// alpha, inverted (255 - x, which is x ^ 255) or not. Unknown factors
// count as ONE.
struct FactorRecipe {
  U16x8 source{}, sourceAlpha{}, dest{}, destAlpha{}, invert{};

  explicit FactorRecipe(DWORD factor = D3DBLEND_ZERO) {
    const U16x8 all = Lanes16(0xFFFF);
    switch (factor) {
      case D3DBLEND_ZERO:
        break;
      case D3DBLEND_INVSRCCOLOR:
        invert = Lanes16(255);
        [[fallthrough]];
      case D3DBLEND_SRCCOLOR:
        source = all;
        break;
      case D3DBLEND_INVSRCALPHA:
        invert = Lanes16(255);
        [[fallthrough]];
      case D3DBLEND_SRCALPHA:
        sourceAlpha = all;
        break;
      case D3DBLEND_INVDESTALPHA:
        invert = Lanes16(255);
        [[fallthrough]];
      case D3DBLEND_DESTALPHA:
        destAlpha = all;
        break;
      case D3DBLEND_INVDESTCOLOR:
        invert = Lanes16(255);
        [[fallthrough]];
      case D3DBLEND_DESTCOLOR:
        dest = all;
        break;
      default:
        invert = Lanes16(255);
    }
  }

  LIRAE_HOT U16x8 For(U16x8 s, U16x8 sAlpha, U16x8 d, U16x8 dAlpha) const {
    return ((s & source) | (sAlpha & sourceAlpha) | (d & dest) | (dAlpha & destAlpha)) ^ invert;
  }
};

inline bool FactorReadsDest(DWORD factor, bool destHasAlpha) {
  switch (factor) {
    case D3DBLEND_DESTCOLOR:
    case D3DBLEND_INVDESTCOLOR:
      return true;
    case D3DBLEND_DESTALPHA:
    case D3DBLEND_INVDESTALPHA:
      return destHasAlpha;
    default:
      return false;
  }
}

LIRAE_HOT U32x4 Modulate(U32x4 a, U32x4 b) {
  const Wide x = Widen(a);
  const Wide y = Widen(b);
  return Narrow(Div255(x.lo * y.lo), Div255(x.hi * y.hi));
}

// Where mask is set, a; elsewhere b.
LIRAE_HOT U32x4 Select(U32x4 mask, U32x4 a, U32x4 b) { return (a & mask) | (b & ~mask); }

// A D3DCMP function as the outcomes it accepts: less, equal, greater.
struct ComparisonRecipe {
  U32x4 less{}, equal{}, greater{};

  explicit ComparisonRecipe(DWORD func = D3DCMP_ALWAYS) {
    const U32x4 all = Splat(~0u);
    switch (func) {
      case D3DCMP_NEVER:
        break;
      case D3DCMP_LESS:
        less = all;
        break;
      case D3DCMP_EQUAL:
        equal = all;
        break;
      case D3DCMP_LESSEQUAL:
        less = equal = all;
        break;
      case D3DCMP_GREATER:
        greater = all;
        break;
      case D3DCMP_NOTEQUAL:
        less = greater = all;
        break;
      case D3DCMP_GREATEREQUAL:
        equal = greater = all;
        break;
      default:
        less = equal = greater = all;
    }
  }

  // All ones in the lanes where value compares as the function asks.
  LIRAE_HOT U32x4 Pass(U32x4 value, U32x4 reference) const {
    const U32x4 isLess = reinterpret_cast<U32x4>(value < reference);
    const U32x4 isEqual = reinterpret_cast<U32x4>(value == reference);
    return (isLess & less) | (isEqual & equal) | (~(isLess | isEqual) & greater);
  }
};

// All ones in the first n lanes.
LIRAE_HOT U32x4 FirstLanes(int n) {
  static const U32x4 masks[5] = {
      {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}, {~0u, ~0u, ~0u, ~0u}};
  return masks[n];
}

}  // namespace raster
