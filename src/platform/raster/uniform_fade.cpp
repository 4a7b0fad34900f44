/*
 * Blends one stored colour over rows through the span pipeline; a single pixel goes as a row of
 * one.
 */
#include "platform/raster/uniform_fade.h"

#include "platform/raster/span_blend.h"

void UniformFade::Row(uint32_t* pixels, int count) const { raster::DrawConstantColour(plan_, pixels, count, colour_); }

void UniformFade::Row(const uint32_t* from, uint32_t* to, int count) const {
  raster::DrawConstantColourOver(plan_, from, to, count, colour_);
}

uint32_t UniformFade::Pixel(uint32_t value) const {
  Row(&value, 1);
  return value;
}
