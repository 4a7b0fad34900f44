// One colour blended at fixed factors over every pixel of a plain 32-bit
// target without alpha, as a full-screen fade is: a function of each
// pixel alone, so it may be applied to whatever a pixel ends up holding,
// whenever that is written. The arithmetic is the pipeline's own.
#pragma once

#include <cstdint>

#include "platform/raster/span_plan.h"

class UniformFade {
 public:
  UniformFade(const raster::SpanPlan& plan, uint32_t colour) : plan_(plan), colour_(colour) {}

  // Fades count pixels in place.
  void Row(uint32_t* pixels, int count) const;
  // Writes count pixels of from into to, faded.
  void Row(const uint32_t* from, uint32_t* to, int count) const;
  // One pixel's value faded.
  uint32_t Pixel(uint32_t value) const;

 private:
  raster::SpanPlan plan_;
  uint32_t colour_;
};
