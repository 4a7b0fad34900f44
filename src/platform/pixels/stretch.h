// The one nearest-neighbour rule for copies that scale, so that a picture
// stretched through a device context and one stretched by a surface copy
// show the same pixels.
#pragma once

#include <cstdint>

// The source offset that destination offset d shows when destSize pixels
// stand for sourceSize: the source pixel under d's centre. Equal sizes map
// one to one, and a reduction takes the middle of each group, not its edge.
inline int64_t StretchSourceOffset(int64_t d, int64_t destSize, int64_t sourceSize) {
  return (2 * d + 1) * sourceSize / (2 * destSize);
}
