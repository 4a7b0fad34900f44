// What one triangle's spans ask of each pixel, settled once before them:
// the target's layout, the depth and alpha tests, and the blend with the
// factors that stay fixed for the whole triangle.
#pragma once

#include <optional>

#include "platform/raster/pixel_math.h"
#include "platform/raster/rasterizer.h"
#include "platform/raster/span.h"
#include "platform/raster/wide_blend.h"

namespace raster {

inline constexpr int kChunk = 128;  // pixels shaded together; a multiple of the vector width
inline constexpr int kLanes = 4;    // pixels per vector

// Everything the group functions read, copied into a local before a span
// so that the compiler knows pixel stores cannot change it.
struct SpanPlan {
  bool plain32 = false;  // 8-bit channels at the usual places: no codec needed
  int colourBytes = 4;
  const PixelCodec* codec = nullptr;
  U32x4 destAlphaFill{};  // alpha 255 for targets without alpha, which count as opaque
  U32x4 destKeep{};       // the bits such a target keeps
  bool depthTest = false;
  bool depthWrite = false;
  int depthBytes = 0;
  ComparisonRecipe depthFunc;
  bool alphaTest = false;  // per pixel; a single colour was tested once for the whole triangle
  ComparisonRecipe alphaFunc;
  U32x4 alphaRef{};
  bool blend = false;
  FactorRecipe sourceFactor;
  FactorRecipe destFactor;
  // One colour and factors that ignore the destination: the source's share
  // and the destination's factor are fixed.
  bool constantBlend = false;
  U16x8 constantShare{};
  U16x8 constantFactor{};
  // The destination kept whole (factor ONE): the blend is a saturating
  // add of the source's share, given here as a pixel.
  bool addShare = false;
  U32x4 sharePixels{};
  ConstantBlend wideBlend{};  // the same for eight pixels at a time
  // Factors that read neither the destination nor the source's colour,
  // over a source of one alpha: both factors are fixed.
  bool fixedFactors = false;
  U16x8 fixedSourceFactor{};
  U16x8 fixedDestFactor{};
  // The same eight pixels at a time, where nothing else is asked per pixel.
  bool wideFixed = false;
  FixedBlend wideFixedBlend{};
};

// The plan for a triangle; codec receives the target's pixel codec when
// its channels are not the plain 32-bit ones, and must outlive the plan.
SpanPlan PlanSpans(const RasterTarget& target, const RasterSettings& settings, const TriangleSetup& setup,
                   std::optional<PixelCodec>& codec);

}  // namespace raster
