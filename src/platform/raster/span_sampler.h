// The triangle's attributes along a span: Gouraud colour, bilinear
// texels with wrap addressing, and depth, stepped in 16.16 fixed point
// and shaded a chunk of pixels at a time.
#pragma once

#include <cstdint>

#include "platform/pixels/argb_image.h"
#include "platform/raster/span.h"

namespace raster {

inline constexpr double kFixedOne = 65536.0;

// Attribute values at the current pixel in 16.16 fixed point, and their
// steps per pixel.
struct SpanState {
  int32_t colour[4];
  int32_t colourStep[4];
  int64_t s, sStep, t, tStep;  // texel coordinates, wrapped into the texture
  int64_t depth, depthStep;    // z-buffer value
};

class SpanSampler {
 public:
  // texture null: the diffuse colour alone; depthMax 0 without a depth test.
  SpanSampler(const ArgbImage* texture, const TriangleSetup& setup, uint32_t depthMax)
      : texture_(texture), setup_(setup), depthMax_(depthMax) {}

  SpanState StartAt(int x, int y) const;
  // Only the depth and its step, as StartAt finds them.
  SpanState DepthAt(int x, int y) const;
  // Each fills count values, and shading whole vectors of them.
  void Shade(int count, SpanState& state, uint32_t* colour) const;
  void Depths(int count, SpanState& state, uint32_t* depth) const;

 private:
  void ShadeDiffuse(int count, SpanState& state, uint32_t* colour) const;
  void SampleTexture(int count, SpanState& state, uint32_t* texel) const;

  const ArgbImage* texture_;
  const TriangleSetup& setup_;
  uint32_t depthMax_;
};

}  // namespace raster
