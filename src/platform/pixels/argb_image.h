// Texels for the rasterizer, cut loose from the surface they came from.
#pragma once

#include <cstdint>
#include <vector>

// A texture's texels as 0xAARRGGBB, made again whenever the surface changed.
struct ArgbImage {
  std::vector<uint32_t> texels;
  int width = 0;
  int height = 0;
  bool uniform = false;  // every texel the same: one colour, no filtering needed
  bool opaque = false;   // every texel's alpha 255
};
