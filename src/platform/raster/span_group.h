// Up to four pixels of a row, the unit the span pipeline works in, and
// their colours read from and written to the target as its plan says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raster/span_plan.h"

namespace raster {

// x is the first pixel, n how many.
struct SpanGroup {
  uint8_t* colourRow;
  uint8_t* depthRow;
  int x;
  int n;
};

// plain32 is a constant wherever these are inlined.
LIRAE_HOT U32x4 LoadColour(bool plain32, const SpanPlan& plan, const SpanGroup& group) {
  const int bytes = plain32 ? 4 : plan.colourBytes;
  const uint8_t* at = group.colourRow + static_cast<ptrdiff_t>(group.x) * bytes;
  if (plain32 && group.n == kLanes) return Load4(reinterpret_cast<const uint32_t*>(at)) | plan.destAlphaFill;
  U32x4 value{};
  for (int i = 0; i < group.n; ++i) {
    const uint32_t raw = LoadPixelValue(at + i * bytes, bytes);
    value[i] = plain32 ? raw : plan.codec->ToArgb(raw);
  }
  return value | plan.destAlphaFill;
}

LIRAE_HOT void StoreColour(bool plain32, const SpanPlan& plan, const SpanGroup& group, U32x4 value) {
  const int bytes = plain32 ? 4 : plan.colourBytes;
  uint8_t* at = group.colourRow + static_cast<ptrdiff_t>(group.x) * bytes;
  if (plain32) {
    value &= plan.destKeep;
    if (group.n == kLanes) return Store4(reinterpret_cast<uint32_t*>(at), value);
    for (int i = 0; i < group.n; ++i) StorePixelValue(at + i * 4, 4, value[i]);
    return;
  }
  for (int i = 0; i < group.n; ++i) StorePixelValue(at + i * bytes, bytes, plan.codec->FromArgb(value[i]));
}

// One value along a row of 32-bit pixels or depths.
inline void FillRow(uint32_t* row, int count, uint32_t value) {
  const U32x4 values = Splat(value);
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) Store4(row + i, values);
  for (; i < count; ++i) row[i] = value;
}

}  // namespace raster
