/*
 * Decides whether one depth passes against a whole row of stored 32-bit depths, without writing to
 * them. A row already at that depth needs a single comparison; otherwise the stored depths are
 * compared four at a time and the failures gathered.
 */
#include "platform/raster/span_depth.h"

namespace raster {

namespace {

// Rows the depth was written to before usually hold just that depth: one
// quick look settles them.
bool AllEqual(const uint32_t* stored, int count, uint32_t depth) {
  const U32x4 value = Splat(depth);
  int i = 0;
  for (; i + 4 * kLanes <= count; i += 4 * kLanes) {
    const U32x4 differ = (Load4(stored + i) ^ value) | (Load4(stored + i + 4) ^ value) |
                         (Load4(stored + i + 8) ^ value) | (Load4(stored + i + 12) ^ value);
    if ((differ[0] | differ[1] | differ[2] | differ[3]) != 0) return false;
  }
  for (; i < count; ++i) {
    if (stored[i] != depth) return false;
  }
  return true;
}

}  // namespace

RowDepths CompareRow(const ComparisonRecipe& func, const uint32_t* stored, int count, uint32_t depth) {
  const U32x4 value = Splat(depth);
  // An empty row counts as all equal, and passes only if the function accepts equal values.
  if (AllEqual(stored, count, depth)) return RowDepths{func.Pass(value, value)[0] != 0, true};
  U32x4 failed{};
  int i = 0;
  // A passing lane has all its bits set, so the complement leaves bits only where a pixel fails.
  for (; i + kLanes <= count; i += kLanes) failed |= ~func.Pass(value, Load4(stored + i));
  for (; i < count; ++i) failed[0] |= ~func.Pass(value, Splat(stored[i]))[0];
  return RowDepths{(failed[0] | failed[1] | failed[2] | failed[3]) == 0, false};
}

}  // namespace raster
