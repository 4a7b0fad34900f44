// A view of a surface's pixel memory, shared by the DirectDraw stand-in
// (which owns the memory) and our GDI (which draws text and bitmaps into
// it through a device context).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/ddraw.h"

struct PixelBuffer {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next
  DDPIXELFORMAT format{};
};

// Bytes per pixel of a format (1, 2, 3 or 4).
int BytesPerPixel(const DDPIXELFORMAT& format);
// The value of an 8-bit-per-channel colour in the format (palette formats
// map to a fixed 3-3-2 palette).
uint32_t PackRgb(const DDPIXELFORMAT& format, uint8_t r, uint8_t g, uint8_t b);
void UnpackRgb(const DDPIXELFORMAT& format, uint32_t value, uint8_t* r, uint8_t* g, uint8_t* b);
// The address of pixel (x, y), unchecked.
inline uint8_t* PixelAt(const PixelBuffer& buffer, int x, int y) {
  return buffer.pixels + static_cast<ptrdiff_t>(y) * buffer.pitch +
         static_cast<ptrdiff_t>(x) * BytesPerPixel(buffer.format);
}
// A pixel's raw value, or 0 outside the buffer; writes outside are dropped.
uint32_t ReadPixel(const PixelBuffer& buffer, int x, int y);
void WritePixel(const PixelBuffer& buffer, int x, int y, uint32_t value);

// True for the RGB, palette and z formats the stand-in can store: known bit
// counts and, for RGB, contiguous masks that fit the pixel and do not overlap.
bool IsSupportedPixelFormat(const DDPIXELFORMAT& format);

// Converts between a format's pixel values and 0xAARRGGBB. Channels wider
// than 8 bits keep their top 8; narrower ones are widened by repeating their
// bits, so full intensity stays full. A format without alpha reads as opaque.
class PixelCodec {
 public:
  explicit PixelCodec(const DDPIXELFORMAT& format);

  uint32_t ToArgb(uint32_t value) const {
    uint32_t argb = HasAlpha() ? 0 : 0xFF000000u;
    for (int i = 0; i < 4; ++i) {
      const Channel& c = channels_[i];
      if (c.bits != 0) argb |= uint32_t{c.widen[((value >> c.shift) >> c.dropped) & c.rawMask]} << (8 * i);
    }
    return argb;
  }
  uint32_t FromArgb(uint32_t argb) const;
  bool HasAlpha() const { return channels_[3].bits != 0; }
  // The bits that carry colour or alpha (unused filler bits excluded).
  uint32_t ColourBits() const { return colourBits_; }
  int Bytes() const { return bytes_; }

 private:
  struct Channel {
    int shift = 0;
    int bits = 0;
    int dropped = 0;       // low bits beyond 8 that do not reach the ARGB value
    uint32_t rawMask = 0;  // the kept bits after shifting down
    uint8_t widen[256] = {};
    uint32_t encode[256] = {};  // an 8-bit level's bits in the pixel value
  };
  Channel channels_[4];  // blue, green, red, alpha: channel i is bits 8i..8i+7 of ARGB
  uint32_t colourBits_ = 0;
  int bytes_ = 0;
};

// Converts rows of pixels from one format to another; make one per copy.
class FormatConverter {
 public:
  FormatConverter(const DDPIXELFORMAT& from, const DDPIXELFORMAT& to);
  void Row(const uint8_t* source, uint8_t* dest, int count) const;

 private:
  bool same_;
  int fromBytes_;
  // Built only when the layouts differ: most copies are plain moves.
  std::optional<PixelCodec> from_;
  std::optional<PixelCodec> to_;
};

// One row of count pixels from one format to another.
void ConvertRow(const DDPIXELFORMAT& from, const uint8_t* source, const DDPIXELFORMAT& to, uint8_t* dest, int count);

// A raw pixel value of 1 to 4 bytes at p, in the machine's little-endian
// order.
inline uint32_t LoadPixelValue(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1:
      return p[0];
    case 2:
      return uint32_t{p[0]} | (uint32_t{p[1]} << 8);
    case 3:
      return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

inline void StorePixelValue(uint8_t* p, int bytes, uint32_t value) {
  switch (bytes) {
    case 1:
      p[0] = static_cast<uint8_t>(value);
      return;
    case 2:
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
      return;
    case 3:
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value >> 16);
      return;
    default:
      std::memcpy(p, &value, 4);
  }
}
