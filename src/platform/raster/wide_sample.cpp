#include "platform/raster/wide_sample.h"

#include <cstring>

#include "platform/raster/wide_blend.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

#define LIRAE_AVX2 __attribute__((target("avx2")))

// A texel and its right-hand neighbour as one 64-bit value.
LIRAE_AVX2 inline __m128i PairAt(const uint32_t* row, uint32_t x, int width) {
  if (x + 1 == static_cast<uint32_t>(width)) return _mm_set_epi32(0, 0, static_cast<int>(row[0]), static_cast<int>(row[x]));
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x));
}

// Two points, one a 128-bit half: both rows mixed across by their weights
// (a * (256 - f) + b * f) >> 8, then down, channels in 32-bit lanes.
LIRAE_AVX2 inline __m256i TwoPoints(const RowSampling& r, uint32_t s0, uint32_t s1, __m256i weightY) {
  // Bytes a0 b0 a1 b1 ... of the pair as 16-bit lanes: channel by channel,
  // the left texel then the right one.
  const __m256i interleave = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                                              0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  const uint32_t x0 = s0 >> 16, x1 = s1 >> 16;
  const __m256i top = _mm256_shuffle_epi8(
      _mm256_inserti128_si256(_mm256_castsi128_si256(PairAt(r.row0, x0, r.width)), PairAt(r.row0, x1, r.width), 1),
      interleave);
  const __m256i bottom = _mm256_shuffle_epi8(
      _mm256_inserti128_si256(_mm256_castsi128_si256(PairAt(r.row1, x0, r.width)), PairAt(r.row1, x1, r.width), 1),
      interleave);
  auto weight = [](uint32_t s) {
    const int f = static_cast<int>((s >> 8) & 0xFF);
    return (f << 16) | (256 - f);
  };
  const __m256i weightX = _mm256_setr_epi32(weight(s0), weight(s0), weight(s0), weight(s0), weight(s1), weight(s1),
                                            weight(s1), weight(s1));
  const __m256i upper = _mm256_srli_epi32(_mm256_madd_epi16(top, weightX), 8);
  const __m256i lower = _mm256_srli_epi32(_mm256_madd_epi16(bottom, weightX), 8);
  return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_or_si256(upper, _mm256_slli_epi32(lower, 16)), weightY), 8);
}

LIRAE_AVX2 int SampleAvx2(RowSampling& r, int count, uint32_t* texel) {
  const int f = static_cast<int>(r.weightY);
  const __m256i weightY = _mm256_set1_epi32((f << 16) | (256 - f));
  // Packing works within 128-bit halves: pixels 0 2 4 6 | 1 3 5 7 come
  // back in their order through one permute.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  uint32_t s = r.s;
  auto next = [&] {
    const uint32_t at = s;
    s += r.sStep;
    if (s >= r.sLimit) s -= r.sLimit;
    return at;
  };
  const int whole = count / 8 * 8;
  for (int i = 0; i < whole; i += 8) {
    __m256i pairs[4];
    for (__m256i& pair : pairs) {
      const uint32_t s0 = next();
      pair = TwoPoints(r, s0, next(), weightY);
    }
    const __m256i packed = _mm256_packus_epi16(_mm256_packus_epi32(pairs[0], pairs[1]),
                                               _mm256_packus_epi32(pairs[2], pairs[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(texel + i), _mm256_permutevar8x32_epi32(packed, order));
  }
  r.s = s;
  return whole;
}

}  // namespace

int SampleRowsWide(RowSampling& sampling, int count, uint32_t* texel) {
  return HasWideVectors() ? SampleAvx2(sampling, count, texel) : 0;
}

#else

int SampleRowsWide(RowSampling&, int, uint32_t*) { return 0; }

#endif
