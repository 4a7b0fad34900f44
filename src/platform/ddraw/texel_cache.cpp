/*
 * Unpacks a surface into tightly packed rows of ARGB texels and notes whether they are all one
 * colour and all opaque. Decode does the full work on every call, so callers ask Holds first.
 */
#include "platform/ddraw/texel_cache.h"

#include <algorithm>

void TexelCache::Decode(const PixelBuffer& pixels, uint64_t version) {
  version_ = version;
  texels_.width = pixels.width;
  texels_.height = pixels.height;
  texels_.texels.resize(static_cast<size_t>(pixels.width) * pixels.height);
  const PixelCodec codec(pixels.format);
  const int bytes = BytesPerPixel(pixels.format);
  for (int y = 0; y < pixels.height; ++y) {
    const uint8_t* row = PixelAt(pixels, 0, y);
    uint32_t* out = texels_.texels.data() + static_cast<size_t>(y) * pixels.width;
    for (int x = 0; x < pixels.width; ++x) out[x] = codec.ToArgb(LoadPixelValue(row + x * bytes, bytes));
  }
  const auto& t = texels_.texels;
  // For an empty image the test never runs, so front() is not touched and both flags come out
  // true.
  texels_.uniform = std::all_of(t.begin(), t.end(), [&](uint32_t v) { return v == t.front(); });
  texels_.opaque = std::all_of(t.begin(), t.end(), [](uint32_t v) { return v >> 24 == 0xFF; });
}
