// A surface locked for reading its pixels (the small pictures of saves,
// taken from the finished frame) or drawing over them (the layers' darkened
// panels and pictures, on their own surface). Unlocked when it goes. Each
// works a row at a time through small tables of the channels' values, so a
// whole frame costs no division a pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ddraw.h"

class FramePixels {
 public:
  explicit FramePixels(IDirectDrawSurface7* surface);
  ~FramePixels();
  FramePixels(const FramePixels&) = delete;
  FramePixels& operator=(const FramePixels&) = delete;

  // A downscaled copy, RGB bytes, each pixel the mean of its block.
  std::vector<uint8_t> Thumbnail(int width, int height) const;
  // Multiplies the rectangle's colours by keep/256.
  void Darken(int left, int top, int right, int bottom, int keep);
  void DrawRgb(int x, int y, int width, int height, const std::vector<uint8_t>& rgb);

 private:
  // A channel of the surface's format: at most 8 bits, as every format the
  // game draws on has.
  struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t top = 0;  // the largest value
    uint32_t Value(uint32_t pixel) const { return (pixel & mask) >> shift; }
  };

  uint8_t* Row(int y) const { return pixels_ + static_cast<ptrdiff_t>(y) * pitch_; }
  uint32_t Load(const uint8_t* at) const;
  void Store(uint8_t* at, uint32_t pixel) const;

  IDirectDrawSurface7* surface_;
  bool locked_ = false;
  uint8_t* pixels_ = nullptr;
  int pitch_ = 0;
  int width_ = 0;
  int height_ = 0;
  int bytesPerPixel_ = 0;
  std::array<Channel, 3> channels_{};
};
