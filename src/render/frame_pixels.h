// A surface locked for reading its pixels (the small pictures of saves,
// taken from the finished frame) or drawing over them (the layers' darkened
// panels and pictures, on their own surface). Unlocked when it goes.
#pragma once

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
  uint32_t Get(int x, int y) const;  // 0x00RRGGBB
  void Set(int x, int y, uint32_t colour);
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  IDirectDrawSurface7* surface_;
  bool locked_ = false;
  uint8_t* pixels_ = nullptr;
  int pitch_ = 0;
  int width_ = 0;
  int height_ = 0;
  int bytesPerPixel_ = 0;
  uint32_t masks_[3] = {0, 0, 0};
};
