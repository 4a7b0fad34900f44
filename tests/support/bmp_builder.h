// Builds small BMP files in memory for decoder and loader tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct BmpLayout {
  int width = 0;
  int height = 0;  // written negative when topDown
  bool topDown = false;
  int bitCount = 24;
  uint32_t compression = 0;
  uint32_t infoSize = 40;           // 12 writes the OS/2 core header
  std::vector<uint32_t> palette;    // 0x00RRGGBB
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha; written for bit fields
  std::vector<uint8_t> pixelData;   // as stored in the file
  uint32_t imageSize = 0;           // 0 writes pixelData's size
};

inline void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> BuildBmp(const BmpLayout& layout) {
  bool core = layout.infoSize == 12;
  bool masksAfterHeader = layout.infoSize == 40 && (layout.compression == 3 || layout.compression == 6);
  size_t maskBytes = masksAfterHeader ? (layout.compression == 6 ? 16 : 12) : 0;
  size_t paletteBytes = layout.palette.size() * (core ? 3 : 4);
  size_t offset = 14 + layout.infoSize + maskBytes + paletteBytes;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutLe(out, offset + layout.pixelData.size(), 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, layout.infoSize, 4);
  if (core) {
    PutLe(out, layout.width, 2);
    PutLe(out, layout.height, 2);
    PutLe(out, 1, 2);
    PutLe(out, layout.bitCount, 2);
  } else {
    PutLe(out, static_cast<uint32_t>(layout.width), 4);
    PutLe(out, static_cast<uint32_t>(layout.topDown ? -layout.height : layout.height), 4);
    PutLe(out, 1, 2);
    PutLe(out, layout.bitCount, 2);
    PutLe(out, layout.compression, 4);
    PutLe(out, layout.imageSize ? layout.imageSize : layout.pixelData.size(), 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, layout.palette.size(), 4);
    PutLe(out, 0, 4);
    for (size_t i = 0; out.size() < 14 + layout.infoSize; ++i) PutLe(out, i < 4 ? layout.masks[i] : 0, 4);
    for (size_t i = 0; i < maskBytes / 4; ++i) PutLe(out, layout.masks[i], 4);
  }
  for (uint32_t colour : layout.palette) {
    PutLe(out, colour & 0xFF, 1);
    PutLe(out, (colour >> 8) & 0xFF, 1);
    PutLe(out, (colour >> 16) & 0xFF, 1);
    if (!core) PutLe(out, 0, 1);
  }
  out.insert(out.end(), layout.pixelData.begin(), layout.pixelData.end());
  return out;
}

// Packs rows (given top-down) of palette indices or pixel values the way an
// uncompressed file stores them: bottom-up unless topDown, rows padded to
// four bytes. 24-bit values are 0x00RRGGBB.
inline std::vector<uint8_t> PackRows(const std::vector<std::vector<uint32_t>>& rows, int bitCount, bool topDown) {
  std::vector<uint8_t> out;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<uint32_t>& row = rows[topDown ? r : rows.size() - 1 - r];
    std::vector<uint8_t> bytes;
    if (bitCount < 8) {
      bytes.assign((row.size() * bitCount + 7) / 8, 0);
      for (size_t x = 0; x < row.size(); ++x) {
        size_t bit = x * bitCount;
        bytes[bit / 8] |= static_cast<uint8_t>(row[x] << (8 - bitCount - bit % 8));
      }
    } else {
      for (uint32_t value : row) PutLe(bytes, value, bitCount / 8);
    }
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}
