// Pieces shared by the forms for processors with 256-bit integer vectors.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define LIRAE_AVX2 __attribute__((target("avx2")))

// x / 255 rounded as (x + 128) * 257 >> 16, as the narrow pipeline does.
LIRAE_AVX2 inline __m256i Div255(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

#endif
