/*
 * Scans a colour-keyed image row by row and lists the stretches that are not the key. Find notes
 * the version and key that Holds compares, then scans with the pixel size fixed at compile time.
 * It rescans on every call, so callers ask Holds first.
 */
#include "platform/ddraw/keyed_runs_cache.h"

namespace {

template <int Bytes>
void FindOpaqueRuns(const PixelBuffer& pixels, uint32_t key, uint32_t colourBits, KeyedRuns& out) {
  const uint32_t maskedKey = key & colourBits;
  auto opaque = [&](const uint8_t* row, int x) {
    return (LoadPixelValue(row + x * Bytes, Bytes) & colourBits) != maskedKey;
  };
  out.runs.clear();
  // Starts with 0 and gains one entry a row: rows with 2, 0 and 1 runs give 0, 2, 2, 3.
  out.rowStarts.assign(1, 0);
  for (int y = 0; y < pixels.height; ++y) {
    const uint8_t* row = PixelAt(pixels, 0, y);
    for (int x = 0; x < pixels.width;) {
      while (x < pixels.width && !opaque(row, x)) ++x;
      const int left = x;
      while (x < pixels.width && opaque(row, x)) ++x;
      // When a row ends in key pixels, left equals width and there is no run to add.
      if (x > left) out.runs.push_back(OpaqueRun{left, x});
    }
    out.rowStarts.push_back(static_cast<uint32_t>(out.runs.size()));
  }
}

}  // namespace

void KeyedRunsCache::Find(const PixelBuffer& pixels, uint64_t version, uint32_t key) {
  version_ = version;
  key_ = key;
  const uint32_t colourBits = PixelCodec(pixels.format).ColourBits();
  switch (BytesPerPixel(pixels.format)) {
    case 1:
      FindOpaqueRuns<1>(pixels, key, colourBits, runs_);
      break;
    case 2:
      FindOpaqueRuns<2>(pixels, key, colourBits, runs_);
      break;
    case 3:
      FindOpaqueRuns<3>(pixels, key, colourBits, runs_);
      break;
    default:
      FindOpaqueRuns<4>(pixels, key, colourBits, runs_);
      break;
  }
}
