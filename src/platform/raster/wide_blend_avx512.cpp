// The wide blends sixteen pixels at a time, for processors with 512-bit
// vectors: the same steps as the 256-bit forms, lane for lane.
#include "platform/raster/wide_blend_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

#define LIRAE_AVX512 __attribute__((target("avx512f,avx512bw")))

// x / 255 rounded as (x + 128) * 257 >> 16, as the narrow pipeline does.
LIRAE_AVX512 inline __m512i Div255(__m512i x) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

LIRAE_AVX512 inline __m512i Broadcast(const uint16_t lanes[8]) {
  __m128i value;
  __builtin_memcpy(&value, lanes, sizeof value);
  return _mm512_maskz_broadcast_i32x4(0xFFFF, value);
}

// Runs body over whole groups of sixteen pixels of from, writing to, then
// over the rest in one masked group whose missing lanes are neither read
// nor written.
template <class Body>
LIRAE_AVX512 inline void SixteenAtATime(const uint32_t* from, uint32_t* to, int count, Body body) {
  const int whole = count / 16 * 16;
  for (int i = 0; i < whole; i += 16) {
    _mm512_storeu_si512(to + i, body(i, _mm512_loadu_si512(from + i), static_cast<__mmask16>(0xFFFF)));
  }
  if (whole == count) return;
  const auto mask = static_cast<__mmask16>((1u << (count - whole)) - 1);
  _mm512_mask_storeu_epi32(to + whole, mask, body(whole, _mm512_maskz_loadu_epi32(mask, from + whole), mask));
}

template <bool WithShare>
LIRAE_AVX512 void ScaleAvx512(const uint32_t* from, uint32_t* to, int count, const ConstantBlend& blend) {
  const __m512i share = Broadcast(blend.share);
  const __m512i factor = Broadcast(blend.factor);
  // A target without alpha drops the channel the fill would set, and the
  // other channels never read it.
  const __m512i fill = _mm512_set1_epi32(static_cast<int>(blend.keep >> 24 ? blend.alphaFill : 0));
  const __m512i keep = _mm512_set1_epi32(static_cast<int>(blend.keep));
  const __m512i zero = _mm512_setzero_si512();
  auto scale = [&](__m512i channels) LIRAE_AVX512 {
    const __m512i scaled = Div255(_mm512_mullo_epi16(channels, factor));
    return WithShare ? _mm512_add_epi16(scaled, share) : scaled;
  };
  SixteenAtATime(from, to, count, [&](int, __m512i loaded, __mmask16) LIRAE_AVX512 {
    const __m512i dest = _mm512_or_si512(loaded, fill);
    // Unpacking and packing both work within 128-bit quarters, so the
    // pixels come back in their order.
    return _mm512_and_si512(
        _mm512_packus_epi16(scale(_mm512_unpacklo_epi8(dest, zero)), scale(_mm512_unpackhi_epi8(dest, zero))), keep);
  });
}

}  // namespace

bool HasWiderVectors() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}

LIRAE_AVX512 void BlendConstantAvx512(uint32_t* pixels, int count, const ConstantBlend& blend) {
  FadeCopyAvx512(pixels, pixels, count, blend);
}

LIRAE_AVX512 void FadeCopyAvx512(const uint32_t* from, uint32_t* to, int count, const ConstantBlend& blend) {
  if (blend.add) {
    const __m512i share = Broadcast(blend.share);
    const __m512i sharePixels = _mm512_packus_epi16(share, share);
    const __m512i fill = _mm512_set1_epi32(static_cast<int>(blend.alphaFill));
    const __m512i keep = _mm512_set1_epi32(static_cast<int>(blend.keep));
    SixteenAtATime(from, to, count, [&](int, __m512i loaded, __mmask16) LIRAE_AVX512 {
      return _mm512_and_si512(_mm512_adds_epu8(_mm512_or_si512(loaded, fill), sharePixels), keep);
    });
    return;
  }
  bool share = false;
  for (uint16_t lane : blend.share) share = share || lane != 0;
  if (share) return ScaleAvx512<true>(from, to, count, blend);
  ScaleAvx512<false>(from, to, count, blend);
}

LIRAE_AVX512 void BlendFixedAvx512(uint32_t* pixels, const uint32_t* source, int count, const FixedBlend& blend) {
  const __m512i sourceFactor = Broadcast(blend.sourceFactor);
  const __m512i destFactor = Broadcast(blend.destFactor);
  const __m512i fill = _mm512_set1_epi32(static_cast<int>(blend.alphaFill));
  const __m512i keep = _mm512_set1_epi32(static_cast<int>(blend.keep));
  const __m512i zero = _mm512_setzero_si512();
  auto mix = [&](__m512i s, __m512i d) LIRAE_AVX512 {
    return _mm512_add_epi16(Div255(_mm512_mullo_epi16(s, sourceFactor)), Div255(_mm512_mullo_epi16(d, destFactor)));
  };
  SixteenAtATime(pixels, pixels, count, [&](int i, __m512i loaded, __mmask16 mask) LIRAE_AVX512 {
    const __m512i s = _mm512_maskz_loadu_epi32(mask, source + i);
    const __m512i d = _mm512_or_si512(loaded, fill);
    const __m512i result = _mm512_packus_epi16(mix(_mm512_unpacklo_epi8(s, zero), _mm512_unpacklo_epi8(d, zero)),
                                               mix(_mm512_unpackhi_epi8(s, zero), _mm512_unpackhi_epi8(d, zero)));
    return _mm512_and_si512(result, keep);
  });
}

#endif
