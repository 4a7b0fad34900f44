// Pixel memory of a chosen format behind a surface device context, for
// GDI tests that need no DirectDraw surface.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ddraw/driver_profile.h"
#include "platform/gdi/gdi_internal.h"

inline DDPIXELFORMAT Format565() { return PixelFormatRgb565(); }
inline DDPIXELFORMAT Format555() { return PixelFormatRgb555(); }
inline DDPIXELFORMAT Format24() { return PixelFormatRgb888(); }
inline DDPIXELFORMAT Format32() { return PixelFormatXrgb8888(); }

// buffer_ points into memory_, so the memory must not be resized once the context exists, and a
// copied surface would still draw into the first one's pixels.
class TestSurface {
 public:
  TestSurface(int width, int height, DDPIXELFORMAT format, uint32_t fill = 0) {
    int bytes = static_cast<int>(format.dwRGBBitCount / 8);
    buffer_.width = width;
    buffer_.height = height;
    // Rounds the row up to four bytes and adds four more: three 24-bit pixels take 9 bytes, then
    // 12, then 16. Code that takes the pitch to be width times pixel size therefore goes wrong at
    // any width.
    buffer_.pitch = (width * bytes + 3) / 4 * 4 + 4;  // padded, as surfaces may be
    buffer_.format = format;
    memory_.assign(static_cast<size_t>(buffer_.pitch) * height, 0);
    buffer_.pixels = memory_.data();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) WritePixel(buffer_, x, y, fill);
    }
    dc_ = CreateSurfaceDC(buffer_);
  }
  ~TestSurface() { DestroySurfaceDC(dc_); }
  TestSurface(const TestSurface&) = delete;
  TestSurface& operator=(const TestSurface&) = delete;

  HDC Dc() const { return dc_; }
  uint32_t At(int x, int y) const { return ReadPixel(buffer_, x, y); }
  int Width() const { return buffer_.width; }
  int Height() const { return buffer_.height; }
  // Compares raw memory, padding included, so a stray write between rows counts as a difference.
  // Both surfaces need the same size and format.
  bool SamePixels(const TestSurface& other) const { return memory_ == other.memory_; }

 private:
  std::vector<uint8_t> memory_;
  PixelBuffer buffer_;
  HDC dc_ = nullptr;
};
