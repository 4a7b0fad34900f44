// The wide bilinear filters at each vector width, which SampleRowsWide
// chooses between at run time; each keeps the pipeline's arithmetic to the
// bit. Callable only where the processor has the width.
#pragma once

#include "platform/raster/wide_sample.h"

#if defined(__x86_64__) || defined(__i386__)

// As SampleRowsWide, with 256-bit vectors alone.
int SampleRowsAvx2(RowSampling& sampling, int count, uint32_t* texel);
// Sixteen points at a time, the last few under a mask, while each group's
// texels lie within 32 of the row from its first point's column and no
// column wraps; stops at the first group that does not, and gives the
// number done.
int SampleNearRowsAvx512(RowSampling& sampling, int count, uint32_t* texel);

#endif
