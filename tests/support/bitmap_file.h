// Fixture bitmap files for the graphics tests and benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "support/bmp_builder.h"
#include "support/scratch_files.h"

// A 24-bit bottom-up BMP whose pixel (x, y), y from the top, is
// colourAt(x, y) in 0x00RRGGBB. Missing folders are made.
inline void WriteBitmap(const std::filesystem::path& path, int width, int height,
                        const std::function<uint32_t(int, int)>& colourAt) {
  std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows[static_cast<size_t>(y)].push_back(colourAt(x, y));
  }
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.pixelData = PackRows(rows, 24, false);
  WriteFileBytes(path, BuildBmp(layout));
}

inline void WriteSolidBitmap(const std::filesystem::path& path, int width, int height, uint32_t colour) {
  WriteBitmap(path, width, height, [colour](int, int) { return colour; });
}
