// One colour, or colours under fixed factors, blended over rows of 32-bit
// pixels eight at a time, for processors with 256-bit integer vectors
// (chosen at run time: the rest of the program keeps to the baseline
// instruction set). The arithmetic is the pipeline's own, to the bit.
#pragma once

#include <cstdint>

struct ConstantBlend {
  uint16_t share[8];   // the source's share, channels of two pixels
  uint16_t factor[8];  // the destination's factor, likewise
  uint32_t alphaFill;  // set in the destination before blending
  uint32_t keep;       // the bits the target keeps
  bool add;            // factor ONE throughout: a saturating add of the share
};

// Whether the processor has 256-bit integer vectors, for the wide forms.
bool HasWideVectors();

// Colours blended under factors that are the same for every pixel.
struct FixedBlend {
  uint16_t sourceFactor[8];  // channels of two pixels
  uint16_t destFactor[8];
  uint32_t alphaFill;
  uint32_t keep;
};

// Blends all count pixels of from into to (the same row or apart), the
// last few through masks; false, with nothing done, without such vectors.
bool BlendConstantWide(const uint32_t* from, uint32_t* to, int count, const ConstantBlend& blend);
// Likewise source[i] over pixels[i].
bool BlendFixedWide(uint32_t* pixels, const uint32_t* source, int count, const FixedBlend& blend);
