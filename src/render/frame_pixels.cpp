#include "render/frame_pixels.h"

#include <algorithm>
#include <cstring>

namespace {

int LowestBit(uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); }

// The channel's bits as 0..255.
uint32_t Expand(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  const uint32_t value = (pixel & mask) >> LowestBit(mask);
  const uint32_t top = mask >> LowestBit(mask);
  return value * 255 / top;
}

uint32_t Pack(uint32_t channel, uint32_t mask) {
  if (mask == 0) return 0;
  const uint32_t top = mask >> LowestBit(mask);
  return ((channel * top + 127) / 255) << LowestBit(mask);
}

}  // namespace

FramePixels::FramePixels(IDirectDrawSurface7* surface) : surface_(surface) {
  if (surface_ == nullptr) return;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (FAILED(surface_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return;
  locked_ = true;
  const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
  bytesPerPixel_ = static_cast<int>(format.dwRGBBitCount / 8);
  if (bytesPerPixel_ < 2 || bytesPerPixel_ > 4) bytesPerPixel_ = 0;
  pixels_ = static_cast<uint8_t*>(desc.lpSurface);
  pitch_ = desc.lPitch;
  width_ = bytesPerPixel_ == 0 ? 0 : static_cast<int>(desc.dwWidth);
  height_ = bytesPerPixel_ == 0 ? 0 : static_cast<int>(desc.dwHeight);
  masks_[0] = format.dwRBitMask;
  masks_[1] = format.dwGBitMask;
  masks_[2] = format.dwBBitMask;
}

FramePixels::~FramePixels() {
  if (locked_) surface_->Unlock(nullptr);
}

uint32_t FramePixels::Get(int x, int y) const {
  uint32_t pixel = 0;
  std::memcpy(&pixel, pixels_ + static_cast<ptrdiff_t>(y) * pitch_ + x * bytesPerPixel_, bytesPerPixel_);
  return Expand(pixel, masks_[0]) << 16 | Expand(pixel, masks_[1]) << 8 | Expand(pixel, masks_[2]);
}

void FramePixels::Set(int x, int y, uint32_t colour) {
  const uint32_t pixel =
      Pack(colour >> 16 & 0xFF, masks_[0]) | Pack(colour >> 8 & 0xFF, masks_[1]) | Pack(colour & 0xFF, masks_[2]);
  std::memcpy(pixels_ + static_cast<ptrdiff_t>(y) * pitch_ + x * bytesPerPixel_, &pixel, bytesPerPixel_);
}

std::vector<uint8_t> FramePixels::Thumbnail(int width, int height) const {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
  if (width_ == 0 || width <= 0 || height <= 0) return rgb;
  for (int ty = 0; ty < height; ++ty) {
    for (int tx = 0; tx < width; ++tx) {
      const int x0 = tx * width_ / width, x1 = std::max(x0 + 1, (tx + 1) * width_ / width);
      const int y0 = ty * height_ / height, y1 = std::max(y0 + 1, (ty + 1) * height_ / height);
      uint32_t sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const uint32_t colour = Get(x, y);
          sum[0] += colour >> 16 & 0xFF;
          sum[1] += colour >> 8 & 0xFF;
          sum[2] += colour & 0xFF;
        }
      }
      const uint32_t count = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<size_t>(ty) * width + tx) * 3 + c] = static_cast<uint8_t>(sum[c] / count);
    }
  }
  return rgb;
}

void FramePixels::Darken(int left, int top, int right, int bottom, int keep) {
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
      const uint32_t colour = Get(x, y);
      const uint32_t r = (colour >> 16 & 0xFF) * keep / 256, g = (colour >> 8 & 0xFF) * keep / 256,
                     b = (colour & 0xFF) * keep / 256;
      Set(x, y, r << 16 | g << 8 | b);
    }
  }
}

void FramePixels::DrawRgb(int x, int y, int width, int height, const std::vector<uint8_t>& rgb) {
  if (rgb.size() < static_cast<size_t>(width) * height * 3) return;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (!Inside(x + column, y + row)) continue;
      const uint8_t* p = &rgb[(static_cast<size_t>(row) * width + column) * 3];
      Set(x + column, y + row, static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
    }
  }
}
