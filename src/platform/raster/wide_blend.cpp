/*
 * Blends rows of 32-bit pixels with AVX2 and picks the vector width at run time. BlendConstantWide
 * and BlendFixedWide ask HasWideVectors first, return false with nothing written if it says no,
 * and otherwise hand the row to the 512-bit or 256-bit form. The 256-bit forms turn the blend's
 * constants into a function of one group and pass it to EightAtATime, which walks the row. On
 * processors other than x86 the entry points decline, so a caller needs another way to blend.
 */
#include "platform/raster/wide_blend.h"

#include "platform/raster/wide_blend_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

// Lambdas are functions of their own, so they carry the attribute too.
#define LIRAE_AVX2 __attribute__((target("avx2")))

// x / 255 rounded as (x + 128) * 257 >> 16, as the narrow pipeline does.
LIRAE_AVX2 inline __m256i Div255(__m256i x) {
  // For x = 32640 (255 * 128): 32768 * 257 >> 16 is 128. The largest product, 65025, plus 128
  // still fits 16 bits.
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

LIRAE_AVX2 inline __m256i Broadcast(const uint16_t lanes[8]) {
  // Copied because the array need not have a vector's alignment. Both halves get the same two
  // pixels' lanes, matching what each half holds after unpacking.
  __m128i value;
  __builtin_memcpy(&value, lanes, sizeof value);
  return _mm256_broadcastsi128_si256(value);
}

// The first n of eight 32-bit lanes.
LIRAE_AVX2 inline __m256i FirstLanes(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Runs body over whole groups of eight pixels of from, writing to, then
// over the rest in one group whose missing lanes are neither read nor
// written.
template <class Body>
LIRAE_AVX2 inline void EightAtATime(const uint32_t* from, uint32_t* to, int count, Body body) {
  const int whole = count / 8 * 8;
  for (int i = 0; i < whole; i += 8) {
    const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    // Each group is loaded before it is stored, so from and to may be one row. The null mask tells
    // body that all eight lanes are live.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), body(i, loaded, nullptr));
  }
  if (whole == count) return;
  // With count 19, whole is 16 and the mask covers lanes 0 to 2.
  const __m256i mask = FirstLanes(count - whole);
  const __m256i loaded = _mm256_maskload_epi32(reinterpret_cast<const int*>(from + whole), mask);
  _mm256_maskstore_epi32(reinterpret_cast<int*>(to + whole), mask, body(whole, loaded, &mask));
}

// Channels times the factor, plus the share unless it is nothing, as
// WithShare says.
template <bool WithShare>
LIRAE_AVX2 void ScaleAvx2(const uint32_t* from, uint32_t* to, int count, const ConstantBlend& blend) {
  const __m256i share = Broadcast(blend.share);
  const __m256i factor = Broadcast(blend.factor);
  // A target without alpha drops the channel the fill would set, and the
  // other channels never read it.
  const __m256i fill = _mm256_set1_epi32(static_cast<int>(blend.keep >> 24 ? blend.alphaFill : 0));
  const __m256i keep = _mm256_set1_epi32(static_cast<int>(blend.keep));
  const __m256i zero = _mm256_setzero_si256();
  auto scale = [&](__m256i channels) LIRAE_AVX2 {
    const __m256i scaled = Div255(_mm256_mullo_epi16(channels, factor));
    // The sum may pass 255, say 200 + 100; the unsigned pack then clamps it to 255.
    return WithShare ? _mm256_add_epi16(scaled, share) : scaled;
  };
  EightAtATime(from, to, count, [&](int, __m256i loaded, const __m256i*) LIRAE_AVX2 {
    const __m256i dest = _mm256_or_si256(loaded, fill);
    // Unpacking and packing both work within 128-bit halves, so the pixels
    // come back in their order.
    return _mm256_and_si256(
        _mm256_packus_epi16(scale(_mm256_unpacklo_epi8(dest, zero)), scale(_mm256_unpackhi_epi8(dest, zero))), keep);
  });
}

}  // namespace

LIRAE_AVX2 void BlendConstantAvx2(uint32_t* pixels, int count, const ConstantBlend& blend) {
  FadeCopyAvx2(pixels, pixels, count, blend);
}

LIRAE_AVX2 void FadeCopyAvx2(const uint32_t* from, uint32_t* to, int count, const ConstantBlend& blend) {
  if (blend.add) {
    const __m256i share = Broadcast(blend.share);
    // Narrows the share to bytes, repeated for every pixel, so the add needs no unpacking.
    const __m256i sharePixels = _mm256_packus_epi16(share, share);
    const __m256i fill = _mm256_set1_epi32(static_cast<int>(blend.alphaFill));
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(blend.keep));
    EightAtATime(from, to, count, [&](int, __m256i loaded, const __m256i*) LIRAE_AVX2 {
      return _mm256_and_si256(_mm256_adds_epu8(_mm256_or_si256(loaded, fill), sharePixels), keep);
    });
    return;
  }
  bool share = false;
  // A share of zero in every lane takes the form compiled without the addition.
  for (uint16_t lane : blend.share) share = share || lane != 0;
  if (share) return ScaleAvx2<true>(from, to, count, blend);
  ScaleAvx2<false>(from, to, count, blend);
}

LIRAE_AVX2 void BlendFixedAvx2(uint32_t* pixels, const uint32_t* source, int count, const FixedBlend& blend) {
  const __m256i sourceFactor = Broadcast(blend.sourceFactor);
  const __m256i destFactor = Broadcast(blend.destFactor);
  const __m256i fill = _mm256_set1_epi32(static_cast<int>(blend.alphaFill));
  const __m256i keep = _mm256_set1_epi32(static_cast<int>(blend.keep));
  const __m256i zero = _mm256_setzero_si256();
  auto mix = [&](__m256i s, __m256i d) LIRAE_AVX2 {
    // Each product is rounded before the sum, and one division of the total would differ: products
    // of 100 and 100 give 0 + 0, but 200 gives 1.
    return _mm256_add_epi16(Div255(_mm256_mullo_epi16(s, sourceFactor)), Div255(_mm256_mullo_epi16(d, destFactor)));
  };
  EightAtATime(pixels, pixels, count, [&](int i, __m256i loaded, const __m256i* mask) LIRAE_AVX2 {
    // The last group reads source under the row's mask too, so nothing past count is touched.
    const __m256i s = mask ? _mm256_maskload_epi32(reinterpret_cast<const int*>(source + i), *mask)
                           : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
    const __m256i d = _mm256_or_si256(loaded, fill);
    const __m256i result = _mm256_packus_epi16(mix(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                               mix(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
    return _mm256_and_si256(result, keep);
  });
}

bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool BlendConstantWide(const uint32_t* from, uint32_t* to, int count, const ConstantBlend& blend) {
  // This must come before either kernel is called, since a processor without the instructions
  // would fault on them.
  if (!HasWideVectors()) return false;
  (HasWiderVectors() ? FadeCopyAvx512 : FadeCopyAvx2)(from, to, count, blend);
  return true;
}

bool BlendFixedWide(uint32_t* pixels, const uint32_t* source, int count, const FixedBlend& blend) {
  if (!HasWideVectors()) return false;
  (HasWiderVectors() ? BlendFixedAvx512 : BlendFixedAvx2)(pixels, source, count, blend);
  return true;
}

#else

bool HasWideVectors() { return false; }

bool BlendConstantWide(const uint32_t*, uint32_t*, int, const ConstantBlend&) { return false; }

bool BlendFixedWide(uint32_t*, const uint32_t*, int, const FixedBlend&) { return false; }

#endif
