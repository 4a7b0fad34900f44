/*
 * Draws one colour along a row of 32-bit pixels by the cheapest way the plan allows: a fill
 * without blending, else the wide blend, else groups of four. With blending on, only the plan's
 * constant share and factor are read, so the plan must have constantBlend set.
 */
#include "platform/raster/span_blend.h"

#include <algorithm>

#include "platform/raster/span_group.h"

namespace raster {

namespace {

// Blends a row four pixels at a time, the last group through a copy.
template <class Blend>
LIRAE_HOT void BlendRow(uint32_t* pixels, int count, Blend blend) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) Store4(pixels + i, blend(Load4(pixels + i)));
  if (i == count) return;
  // A whole vector here would run past the row: of 6 pixels, the last 2 go through the copy.
  alignas(16) uint32_t tail[kLanes] = {};
  std::copy(pixels + i, pixels + count, tail);
  Store4(tail, blend(Load4(tail)));
  std::copy_n(tail, count - i, pixels + i);
}

}  // namespace

void DrawConstantColour(const SpanPlan& plan, uint32_t* pixels, int count, uint32_t colour) {
  DrawConstantColourOver(plan, pixels, pixels, count, colour);
}

void DrawConstantColourOver(const SpanPlan& plan, const uint32_t* from, uint32_t* pixels, int count, uint32_t colour) {
  if (!plan.blend) {
    FillRow(pixels, count, colour & plan.destKeep[0]);
    return;
  }
  if (BlendConstantWide(from, pixels, count, plan.wideBlend)) return;
  // The loops below blend in place, so the source row goes into pixels first.
  if (from != pixels) std::copy_n(from, count, pixels);
  if (plan.addShare) {
    BlendRow(pixels, count, [&](U32x4 dest) LIRAE_HOT_LAMBDA {
      return AddSaturated(dest | plan.destAlphaFill, plan.sharePixels) & plan.destKeep;
    });
  } else {
    BlendRow(pixels, count, [&](U32x4 dest) LIRAE_HOT_LAMBDA {
      return BlendConstant(plan, dest | plan.destAlphaFill) & plan.destKeep;
    });
  }
}

}  // namespace raster
