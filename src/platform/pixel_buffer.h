// A view of a surface's pixel memory, shared by the DirectDraw stand-in
// (which owns the memory) and our GDI (which draws text and bitmaps into
// it through a device context).
#pragma once

#include <cstdint>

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
uint32_t ReadPixel(const PixelBuffer& buffer, int x, int y);
void WritePixel(const PixelBuffer& buffer, int x, int y, uint32_t value);
