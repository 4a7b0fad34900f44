#include "platform/raster/wide_sample.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/wide_blend_kernels.h"
#include "platform/raster/wide_sample_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

#define LIRAE_AVX2 __attribute__((target("avx2")))

// A texel and its right-hand neighbour as one 64-bit value.
LIRAE_AVX2 inline __m128i PairAt(const uint32_t* row, uint32_t x, int width) {
  if (x + 1 == static_cast<uint32_t>(width))
    return _mm_set_epi32(0, 0, static_cast<int>(row[0]), static_cast<int>(row[x]));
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
  const __m256i weightX =
      _mm256_setr_epi32(weight(s0), weight(s0), weight(s0), weight(s0), weight(s1), weight(s1), weight(s1), weight(s1));
  const __m256i upper = _mm256_srli_epi32(_mm256_madd_epi16(top, weightX), 8);
  const __m256i lower = _mm256_srli_epi32(_mm256_madd_epi16(bottom, weightX), 8);
  return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_or_si256(upper, _mm256_slli_epi32(lower, 16)), weightY), 8);
}

// Four points' texel pairs, gathered at the columns x, as 16-bit lanes
// channel by channel left texel then right: points 0 | 2 and 1 | 3.
struct Pairs {
  __m256i even, odd;
};

LIRAE_AVX2 inline Pairs GatherPairs(const uint32_t* row, __m128i x) {
  const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,  //
                                              0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i pairs =
      _mm256_shuffle_epi8(_mm256_i32gather_epi64(reinterpret_cast<const long long*>(row), x, 4), interleave);
  const __m256i zero = _mm256_setzero_si256();
  return Pairs{_mm256_unpacklo_epi8(pairs, zero), _mm256_unpackhi_epi8(pairs, zero)};
}

// Mixed across by weightX, then down by weightY, channels in 32-bit lanes.
LIRAE_AVX2 inline __m256i MixPairs(__m256i top, __m256i bottom, __m256i weightX, __m256i weightY) {
  const __m256i upper = _mm256_srli_epi32(_mm256_madd_epi16(top, weightX), 8);
  const __m256i lower = _mm256_srli_epi32(_mm256_madd_epi16(bottom, weightX), 8);
  return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_or_si256(upper, _mm256_slli_epi32(lower, 16)), weightY), 8);
}

// The texels at offsets 0..15 from window picked by index (0..15), high
// marking the indices past 7.
LIRAE_AVX2 inline __m256i Pick(const __m256i window[2], __m256i index, __m256i high) {
  return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(window[0], index),
                            _mm256_permutevar8x32_epi32(window[1], index), high);
}

// (a * (256 - f) + b * f) >> 8 in 16-bit lanes: neither product nor their
// sum passes 255 * 256, so the low halves of the products are exact. The
// sum is left unshifted: its high byte is the mix.
LIRAE_AVX2 inline __m256i MixSum(__m256i a, __m256i b, __m256i rest, __m256i f) {
  return _mm256_add_epi16(_mm256_mullo_epi16(a, rest), _mm256_mullo_epi16(b, f));
}

// Eight points whose texels all lie within sixteen of the row from the
// first point's column, taken from two loads of eight. Channels 0 and 2
// and channels 1 and 3 are mixed apart in 16-bit lanes, so that every
// pixel keeps its place and its weight fills both lanes of its own.
LIRAE_AVX2 inline __m256i EightNearPoints(const RowSampling& r, __m256i x, __m256i at, __m256i weightY) {
  const uint32_t first = static_cast<uint32_t>(_mm256_cvtsi256_si32(x));
  const __m256i left = _mm256_sub_epi32(x, _mm256_set1_epi32(static_cast<int>(first)));
  const __m256i right = _mm256_add_epi32(left, _mm256_set1_epi32(1));
  const __m256i seven = _mm256_set1_epi32(7);
  const __m256i leftHigh = _mm256_cmpgt_epi32(left, seven);
  const __m256i rightHigh = _mm256_cmpgt_epi32(right, seven);
  const __m256i f = _mm256_and_si256(_mm256_srli_epi16(at, 8), _mm256_set1_epi32(0x00FF));
  const __m256i weight = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
  const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(256), weight);
  const __m256i low = _mm256_set1_epi16(0x00FF);
  __m256i even[2], odd[2];
#pragma GCC unroll 2
  for (int row = 0; row < 2; ++row) {
    const uint32_t* texels = (row ? r.row1 : r.row0) + first;
    const __m256i window[2] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels)),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + 8))};
    const __m256i a = Pick(window, left, leftHigh);
    const __m256i b = Pick(window, right, rightHigh);
    even[row] = _mm256_srli_epi16(MixSum(_mm256_and_si256(a, low), _mm256_and_si256(b, low), rest, weight), 8);
    odd[row] = _mm256_srli_epi16(MixSum(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8), rest, weight), 8);
  }
  const __m256i down = _mm256_set1_epi16(static_cast<int16_t>(_mm256_extract_epi16(weightY, 1)));
  const __m256i up = _mm256_sub_epi16(_mm256_set1_epi16(256), down);
  const __m256i lowChannels = _mm256_srli_epi16(MixSum(even[0], even[1], up, down), 8);
  const __m256i highChannels = _mm256_andnot_si256(low, MixSum(odd[0], odd[1], up, down));
  return _mm256_or_si256(lowChannels, highChannels);
}

// Eight points whose columns step on without wrapping and whose right
// neighbours all lie inside the row.
LIRAE_AVX2 inline __m256i EightPoints(const RowSampling& r, uint32_t s, __m256i steps, __m256i weightY) {
  const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(s)), steps);
  const __m256i x = _mm256_srli_epi32(at, 16);
  const __m256i f = _mm256_and_si256(_mm256_srli_epi32(at, 8), _mm256_set1_epi32(0xFF));
  const __m256i weights = _mm256_or_si256(_mm256_slli_epi32(f, 16), _mm256_sub_epi32(_mm256_set1_epi32(256), f));
  const uint32_t first = s >> 16;
  const uint32_t last = static_cast<uint32_t>(_mm256_extract_epi32(x, 7));
  if (last + 1 - first < 16 && first + 16 <= static_cast<uint32_t>(r.width)) {
    return EightNearPoints(r, x, at, weightY);
  }
  __m256i mixed[4];
#pragma GCC unroll 2
  for (int half = 0; half < 2; ++half) {
    const __m128i columns = half ? _mm256_extracti128_si256(x, 1) : _mm256_castsi256_si128(x);
    const Pairs top = GatherPairs(r.row0, columns);
    const Pairs bottom = GatherPairs(r.row1, columns);
    const int base = 4 * half;
    const __m256i even = _mm256_permutevar8x32_epi32(
        weights, _mm256_setr_epi32(base, base, base, base, base + 2, base + 2, base + 2, base + 2));
    const __m256i odd = _mm256_permutevar8x32_epi32(
        weights, _mm256_setr_epi32(base + 1, base + 1, base + 1, base + 1, base + 3, base + 3, base + 3, base + 3));
    mixed[2 * half] = MixPairs(top.even, bottom.even, even, weightY);
    mixed[2 * half + 1] = MixPairs(top.odd, bottom.odd, odd, weightY);
  }
  // Halves 0 1 | 2 3 and 4 5 | 6 7, packed to 0 1 4 5 | 2 3 6 7.
  const __m256i packed =
      _mm256_packus_epi16(_mm256_packus_epi32(mixed[0], mixed[1]), _mm256_packus_epi32(mixed[2], mixed[3]));
  return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
}

}  // namespace

LIRAE_AVX2 int SampleRowsAvx2(RowSampling& r, int count, uint32_t* texel) {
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
  const __m256i steps =
      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(r.sStep)));
  // The last point's column at most the row's last but one.
  const uint64_t straightLimit = uint64_t{r.sLimit} - 0x10000;
  for (int i = 0; i < whole; i += 8) {
    if (uint64_t{s} + 7 * uint64_t{r.sStep} < straightLimit) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(texel + i), EightPoints(r, s, steps, weightY));
      const uint64_t after = uint64_t{s} + 8 * uint64_t{r.sStep};
      s = static_cast<uint32_t>(after < r.sLimit ? after : after - r.sLimit);
      continue;
    }
    __m256i pairs[4];
#pragma GCC unroll 4
    for (__m256i& pair : pairs) {
      const uint32_t s0 = next();
      pair = TwoPoints(r, s0, next(), weightY);
    }
    const __m256i packed =
        _mm256_packus_epi16(_mm256_packus_epi32(pairs[0], pairs[1]), _mm256_packus_epi32(pairs[2], pairs[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(texel + i), _mm256_permutevar8x32_epi32(packed, order));
  }
  r.s = s;
  return whole;
}

// Sixteen at a time where the points lie near each other; a group that
// does not goes eight at a time.
int SampleRowsWide(RowSampling& sampling, int count, uint32_t* texel) {
  if (!HasWideVectors()) return 0;
  if (!HasWiderVectors()) return SampleRowsAvx2(sampling, count, texel);
  int done = 0;
  for (;;) {
    done += SampleNearRowsAvx512(sampling, count - done, texel + done);
    const int far = std::min(count - done, 16) / 8 * 8;
    if (far == 0) return done;
    done += SampleRowsAvx2(sampling, far, texel + done);
  }
}

#else

int SampleRowsWide(RowSampling&, int, uint32_t*) { return 0; }

#endif
