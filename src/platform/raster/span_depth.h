// The z-buffer as the span pipeline reads and writes it: a group's depths,
// and a whole row met by one depth, settled with one look where it can.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raster/span_group.h"

namespace raster {

// knownBytes is a constant wherever these are inlined; 0 when unknown.
LIRAE_HOT U32x4 LoadDepth(int knownBytes, const SpanPlan& plan, const SpanGroup& group) {
  const int bytes = knownBytes ? knownBytes : plan.depthBytes;
  const uint8_t* at = group.depthRow + static_cast<ptrdiff_t>(group.x) * bytes;
  if (bytes == 4 && group.n == kLanes) return Load4(reinterpret_cast<const uint32_t*>(at));
  U32x4 value{};
  for (int i = 0; i < group.n; ++i) value[i] = LoadPixelValue(at + i * bytes, bytes);
  return value;
}

LIRAE_HOT void StoreDepth(int knownBytes, const SpanPlan& plan, const SpanGroup& group, U32x4 value) {
  const int bytes = knownBytes ? knownBytes : plan.depthBytes;
  uint8_t* at = group.depthRow + static_cast<ptrdiff_t>(group.x) * bytes;
  if (bytes == 4 && group.n == kLanes) return Store4(reinterpret_cast<uint32_t*>(at), value);
  for (int i = 0; i < group.n; ++i) StorePixelValue(at + i * bytes, bytes, value[i]);
}

// How a row of stored depths meets one incoming depth.
struct RowDepths {
  bool allPass;
  bool allEqual;  // writing the depth would change nothing
};

RowDepths CompareRow(const ComparisonRecipe& func, const uint32_t* stored, int count, uint32_t depth);

}  // namespace raster
