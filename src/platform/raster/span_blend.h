// Blending in the span pipeline: a group's source over its destination
// under the plan's factors (one colour, fixed factors, or factors found
// per pixel), and one colour along a whole row.
#pragma once

#include <cstdint>

#include "platform/raster/span_plan.h"

namespace raster {

LIRAE_HOT U32x4 BlendConstant(const SpanPlan& plan, U32x4 dest) {
  const Wide d = Widen(dest);
  return NarrowSaturated(plan.constantShare + Div255(d.lo * plan.constantFactor),
                         plan.constantShare + Div255(d.hi * plan.constantFactor));
}

LIRAE_HOT U32x4 BlendVarying(const SpanPlan& plan, U32x4 source, U32x4 dest) {
  auto half = [&](U16x8 s, U16x8 d) {
    const U16x8 sAlpha = AlphaOf(s);
    const U16x8 dAlpha = AlphaOf(d);
    return Div255(s * plan.sourceFactor.For(s, sAlpha, d, dAlpha)) +
           Div255(d * plan.destFactor.For(s, sAlpha, d, dAlpha));
  };
  const Wide s = Widen(source);
  const Wide d = Widen(dest);
  return NarrowSaturated(half(s.lo, d.lo), half(s.hi, d.hi));
}

// As BlendVarying, with the factors it would find.
LIRAE_HOT U32x4 BlendFixed(const SpanPlan& plan, U32x4 source, U32x4 dest) {
  const Wide s = Widen(source);
  const Wide d = Widen(dest);
  return NarrowSaturated(Div255(s.lo * plan.fixedSourceFactor) + Div255(d.lo * plan.fixedDestFactor),
                         Div255(s.hi * plan.fixedSourceFactor) + Div255(d.hi * plan.fixedDestFactor));
}

// One colour along a row of a plain 32-bit target, in whole vectors.
void DrawConstantColour(const SpanPlan& plan, uint32_t* pixels, int count, uint32_t colour);
// As DrawConstantColour, over the row from instead of the pixels' own.
void DrawConstantColourOver(const SpanPlan& plan, const uint32_t* from, uint32_t* pixels, int count, uint32_t colour);

}  // namespace raster
