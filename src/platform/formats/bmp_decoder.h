// Windows BMP decoding with every read checked against the buffer. Files
// come from story authors and players, so anything malformed, truncated
// or absurdly large is refused rather than trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down
};

inline constexpr int kMaxBitmapSide = 16384;
inline constexpr int64_t kMaxBitmapPixels = 16 * 1024 * 1024;  // 64 MB of 32-bit pixels

// Palettes of 1, 4 and 8 bits (plain, RLE8, RLE4), 16 bits (5-5-5 or bit
// fields), 24 and 32 bits (alpha dropped); bottom-up or top-down; OS/2
// 12-byte and 40- to 124-byte info headers.
std::optional<DecodedImage> DecodeBmp(const uint8_t* data, size_t size);
// Reads and decodes a file; files far larger than any allowed bitmap are
// refused before reading. On failure *reason says why.
std::optional<DecodedImage> LoadBmpFile(const std::string& path, std::string* reason);

// The size a file decodes at, without its pixels: refused exactly where
// decoding is. Only the first kBmpHeadBytes are read, but for a run-length
// file, whose stream alone tells whether it decodes.
struct BmpSize {
  int width = 0;
  int height = 0;
};
inline constexpr size_t kBmpHeadBytes = 14 + 124 + 256 * 4;  // file and info headers, the largest palette
std::optional<BmpSize> MeasureBmp(const uint8_t* data, size_t size);
std::optional<BmpSize> MeasureBmpFile(const std::string& path, std::string* reason);
