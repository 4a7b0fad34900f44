// The bilinear filter sixteen pixels at a time, for processors with
// 512-bit vectors: the 256-bit filter's steps for points near each other,
// lane for lane, with one permute picking each texel from 32.
#include "platform/raster/wide_sample_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

#define LIRAE_AVX512 __attribute__((target("avx512f,avx512bw")))

// Every lane: the masked forms of some operations, whose plain forms leave
// the compiler warning of an undefined vector they never read.
constexpr __mmask16 kAll = 0xFFFF;

// (a * (256 - f) + b * f) in 16-bit lanes, unshifted: its high byte is the
// mix, and neither product nor the sum passes 255 * 256.
LIRAE_AVX512 inline __m512i MixSum(__m512i a, __m512i b, __m512i rest, __m512i f) {
  return _mm512_add_epi16(_mm512_mullo_epi16(a, rest), _mm512_mullo_epi16(b, f));
}

// Up to sixteen points from the column of the first, whose texels and
// right neighbours lie among the 32 from there and inside the row (those
// past it are not read). Channels 0 and 2 and channels 1 and 3 are mixed
// apart, so that every pixel keeps its place.
LIRAE_AVX512 inline __m512i SixteenNearPoints(const RowSampling& r, __m512i at, uint32_t first) {
  const __m512i left =
      _mm512_sub_epi32(_mm512_maskz_srli_epi32(kAll, at, 16), _mm512_set1_epi32(static_cast<int>(first)));
  const __m512i right = _mm512_add_epi32(left, _mm512_set1_epi32(1));
  const __m512i f = _mm512_and_si512(_mm512_srli_epi16(at, 8), _mm512_set1_epi32(0x00FF));
  const __m512i weight = _mm512_or_si512(f, _mm512_maskz_slli_epi32(kAll, f, 16));
  const __m512i rest = _mm512_sub_epi16(_mm512_set1_epi16(256), weight);
  const __m512i low = _mm512_set1_epi16(0x00FF);
  const uint32_t remaining = static_cast<uint32_t>(r.width) - first;
  auto upTo = [](uint32_t n) { return static_cast<__mmask16>(n >= 16 ? 0xFFFF : (1u << n) - 1); };
  const __mmask16 inRow[2] = {upTo(remaining), upTo(remaining > 16 ? remaining - 16 : 0)};
  __m512i even[2], odd[2];
#pragma GCC unroll 2
  for (int row = 0; row < 2; ++row) {
    const uint32_t* texels = (row ? r.row1 : r.row0) + first;
    const __m512i window0 = _mm512_maskz_loadu_epi32(inRow[0], texels);
    const __m512i window1 = _mm512_maskz_loadu_epi32(inRow[1], texels + 16);
    const __m512i a = _mm512_permutex2var_epi32(window0, left, window1);
    const __m512i b = _mm512_permutex2var_epi32(window0, right, window1);
    even[row] = _mm512_srli_epi16(MixSum(_mm512_and_si512(a, low), _mm512_and_si512(b, low), rest, weight), 8);
    odd[row] = _mm512_srli_epi16(MixSum(_mm512_srli_epi16(a, 8), _mm512_srli_epi16(b, 8), rest, weight), 8);
  }
  const __m512i down = _mm512_set1_epi16(static_cast<int16_t>(r.weightY));
  const __m512i up = _mm512_sub_epi16(_mm512_set1_epi16(256), down);
  const __m512i lowChannels = _mm512_srli_epi16(MixSum(even[0], even[1], up, down), 8);
  const __m512i highChannels = _mm512_maskz_andnot_epi32(kAll, low, MixSum(odd[0], odd[1], up, down));
  return _mm512_or_si512(lowChannels, highChannels);
}

}  // namespace

LIRAE_AVX512 int SampleNearRowsAvx512(RowSampling& r, int count, uint32_t* texel) {
  const __m512i steps = _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                           _mm512_set1_epi32(static_cast<int>(r.sStep)));
  // The last point's column at most the row's last but one.
  const uint64_t straightLimit = uint64_t{r.sLimit} - 0x10000;
  uint32_t s = r.s;
  int done = 0;
  while (done < count) {
    const int points = count - done < 16 ? count - done : 16;
    const uint64_t last = uint64_t{s} + uint64_t{r.sStep} * static_cast<uint64_t>(points - 1);
    const uint32_t first = s >> 16;
    if (last >= straightLimit || (last >> 16) + 1 - first >= 32) break;
    const __m512i at = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(s)), steps);
    const auto mask = static_cast<__mmask16>(points == 16 ? 0xFFFF : (1u << points) - 1);
    _mm512_mask_storeu_epi32(texel + done, mask, SixteenNearPoints(r, at, first));
    const uint64_t after = last + r.sStep;
    s = static_cast<uint32_t>(after < r.sLimit ? after : after - r.sLimit);
    done += points;
  }
  r.s = s;
  return done;
}

#endif
