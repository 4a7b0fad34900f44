// A surface's content decoded to 0xAARRGGBB texels for sampling, made again
// only for a new version of the content.
#pragma once

#include <cstdint>

#include "platform/pixels/argb_image.h"
#include "platform/pixels/pixel_buffer.h"

class TexelCache {
 public:
  bool Holds(uint64_t version) const { return version_ == version; }
  // Decodes pixels, the content's given version.
  void Decode(const PixelBuffer& pixels, uint64_t version);
  const ArgbImage& Texels() const { return texels_; }

 private:
  uint64_t version_ = ~uint64_t{0};
  ArgbImage texels_;
};
