// The wide blends at each vector width, which BlendConstantWide and
// BlendFixedWide choose between at run time (the widest the processor
// has); each keeps the pipeline's arithmetic to the bit, so all give the
// same pixels. Callable only where the processor has the width.
#pragma once

#include "platform/raster/wide_blend.h"

#if defined(__x86_64__) || defined(__i386__)

// Whether the processor has 512-bit integer vectors with byte and word
// lanes.
bool HasWiderVectors();

void BlendConstantAvx2(uint32_t* pixels, int count, const ConstantBlend& blend);
void BlendFixedAvx2(uint32_t* pixels, const uint32_t* source, int count, const FixedBlend& blend);
void BlendConstantAvx512(uint32_t* pixels, int count, const ConstantBlend& blend);
// As BlendConstant, from one row into another.
void FadeCopyAvx2(const uint32_t* from, uint32_t* to, int count, const ConstantBlend& blend);
void FadeCopyAvx512(const uint32_t* from, uint32_t* to, int count, const ConstantBlend& blend);
void BlendFixedAvx512(uint32_t* pixels, const uint32_t* source, int count, const FixedBlend& blend);

#endif
