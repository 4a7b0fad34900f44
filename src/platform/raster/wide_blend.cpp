#include "platform/raster/wide_blend.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

#define LIRAE_AVX2 __attribute__((target("avx2")))

// x / 255 rounded as (x + 128) * 257 >> 16, as the narrow pipeline does,
// plus the share.
LIRAE_AVX2 inline __m256i Scale(__m256i channels, __m256i factor, __m256i share) {
  const __m256i product = _mm256_add_epi16(_mm256_mullo_epi16(channels, factor), _mm256_set1_epi16(128));
  return _mm256_add_epi16(_mm256_mulhi_epu16(product, _mm256_set1_epi16(257)), share);
}

LIRAE_AVX2 int BlendAvx2(uint32_t* pixels, int count, const ConstantBlend& blend) {
  __m128i share128, factor128;
  __builtin_memcpy(&share128, blend.share, sizeof share128);
  __builtin_memcpy(&factor128, blend.factor, sizeof factor128);
  const __m256i share = _mm256_broadcastsi128_si256(share128);
  const __m256i factor = _mm256_broadcastsi128_si256(factor128);
  const __m256i sharePixels = _mm256_packus_epi16(share, share);
  const __m256i fill = _mm256_set1_epi32(static_cast<int>(blend.alphaFill));
  const __m256i keep = _mm256_set1_epi32(static_cast<int>(blend.keep));
  const __m256i zero = _mm256_setzero_si256();
  const int whole = count / 8 * 8;
  for (int i = 0; i < whole; i += 8) {
    auto* at = reinterpret_cast<__m256i*>(pixels + i);
    const __m256i dest = _mm256_or_si256(_mm256_loadu_si256(at), fill);
    // Unpacking and packing both work within 128-bit halves, so the pixels
    // come back in their order.
    const __m256i result = blend.add ? _mm256_adds_epu8(dest, sharePixels)
                                     : _mm256_packus_epi16(Scale(_mm256_unpacklo_epi8(dest, zero), factor, share),
                                                           Scale(_mm256_unpackhi_epi8(dest, zero), factor, share));
    _mm256_storeu_si256(at, _mm256_and_si256(result, keep));
  }
  return whole;
}

}  // namespace

bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

int BlendConstantWide(uint32_t* pixels, int count, const ConstantBlend& blend) {
  return HasWideVectors() ? BlendAvx2(pixels, count, blend) : 0;
}

#else

bool HasWideVectors() { return false; }

int BlendConstantWide(uint32_t*, int, const ConstantBlend&) { return 0; }

#endif
