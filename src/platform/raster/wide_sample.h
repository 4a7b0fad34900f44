// Bilinear texels along one pair of texture rows, eight pixels at a time,
// for processors with 256-bit integer vectors (chosen at run time, as the
// wide blend). Each pixel's two neighbouring texels come in one load and
// are mixed by one multiply-add per row; the arithmetic is the pipeline's
// own, to the bit.
#pragma once

#include <cstdint>

struct RowSampling {
  const uint32_t* row0;  // the texel row above the points, and the one below
  const uint32_t* row1;
  int width;         // texels a row; the last blends into the first
  uint32_t s;        // 16.16 texel column of the first point, below sLimit
  uint32_t sStep;    // likewise per pixel, below sLimit
  uint32_t sLimit;   // width << 16
  uint32_t weightY;  // the lower row's weight, 0..255
};

// Samples the first of count points into texel, moving sampling.s on past
// them; the number done: all of them or whole groups of eight (0 without
// such vectors).
int SampleRowsWide(RowSampling& sampling, int count, uint32_t* texel);
