/*
 * Holds a DirectDraw surface locked for as long as the object lives and works on its pixels in
 * place. The constructor reads the channel masks, from which each operation first builds a table
 * per channel, so that its pixel loop only looks values up. A format it cannot handle gets a size
 * of zero, which makes Thumbnail return black and the drawing methods return early. The destructor
 * gives the lock back.
 */
#include "render/frame_pixels.h"

#include <algorithm>
#include <cstring>

namespace {

// __builtin_ctz is undefined for 0, so an absent channel gets shift 0, and with it a top of 0.
int LowestBit(uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); }

// A channel's value as 0..255, and back: the game's rounding, kept in the
// tables below.
uint32_t Expand(uint32_t value, uint32_t top) { return top == 0 ? 0 : value * 255 / top; }
// Adding 127 rounds to the nearest value, which makes up for Expand cutting down: with a top of
// 31, 17 expands to 139 and packs to 17 again, where plain division would give 16.
uint32_t Pack(uint32_t channel, uint32_t top) { return (channel * top + 127) / 255; }

using ValueTable = std::array<uint32_t, 256>;

}  // namespace

FramePixels::FramePixels(IDirectDrawSurface7* surface) : surface_(surface) {
  if (surface_ == nullptr) return;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (FAILED(surface_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return;
  // Set only once Lock has succeeded, so the destructor never unlocks a surface this object did
  // not lock.
  locked_ = true;
  const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
  const uint32_t masks[3] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask};
  bool narrow = true;
  for (int c = 0; c < 3; ++c) {
    // For a red mask of 0xF800 the shift is 11 and the top 31.
    channels_[c] = Channel{masks[c], LowestBit(masks[c]), masks[c] >> LowestBit(masks[c])};
    // The tables hold 256 values, so a channel wider than 8 bits would index past their end; such
    // a format is turned down below.
    narrow = narrow && channels_[c].top <= 255;
  }
  bytesPerPixel_ = static_cast<int>(format.dwRGBBitCount / 8);
  if (bytesPerPixel_ < 2 || bytesPerPixel_ > 4 || !narrow) bytesPerPixel_ = 0;
  pixels_ = static_cast<uint8_t*>(desc.lpSurface);
  pitch_ = desc.lPitch;
  width_ = bytesPerPixel_ == 0 ? 0 : static_cast<int>(desc.dwWidth);
  height_ = bytesPerPixel_ == 0 ? 0 : static_cast<int>(desc.dwHeight);
}

FramePixels::~FramePixels() {
  if (locked_) surface_->Unlock(nullptr);
}

// Copies of a size known here: no call a pixel.
uint32_t FramePixels::Load(const uint8_t* at) const {
  // Starting from zero leaves the bytes a narrower pixel lacks clear. The 2 and 3 byte copies
  // count on a little-endian machine, where they fill the low end.
  uint32_t pixel = 0;
  switch (bytesPerPixel_) {
    case 2:
      std::memcpy(&pixel, at, 2);
      break;
    case 3:
      std::memcpy(&pixel, at, 3);
      break;
    default:
      std::memcpy(&pixel, at, 4);
  }
  return pixel;
}

void FramePixels::Store(uint8_t* at, uint32_t pixel) const {
  switch (bytesPerPixel_) {
    case 2:
      std::memcpy(at, &pixel, 2);
      return;
    case 3:
      // Exactly three bytes: a fourth would overwrite the start of the next pixel.
      std::memcpy(at, &pixel, 3);
      return;
    default:
      std::memcpy(at, &pixel, 4);
  }
}

// Each thumbnail pixel is the average of a block of the surface, as RGB bytes, row by row from the
// top.
std::vector<uint8_t> FramePixels::Thumbnail(int width, int height) const {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
  if (width_ == 0 || width <= 0 || height <= 0) return rgb;
  ValueTable expanded[3];
  for (int c = 0; c < 3; ++c) {
    for (uint32_t v = 0; v <= channels_[c].top; ++v) expanded[c][v] = Expand(v, channels_[c].top);
  }
  // The blocks' columns, and the sums of a row of blocks, taken a source
  // row at a time.
  std::vector<int> firstColumn(static_cast<size_t>(width)), endColumn(static_cast<size_t>(width));
  for (int tx = 0; tx < width; ++tx) {
    firstColumn[tx] = tx * width_ / width;
    // At least one column, so that a thumbnail wider than the surface repeats columns and the
    // count divided by below is never 0. From 640 to 160 wide, pixel 1 covers columns 4 to 7.
    endColumn[tx] = std::max(firstColumn[tx] + 1, (tx + 1) * width_ / width);
  }
  std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
  const Channel red = channels_[0], green = channels_[1], blue = channels_[2];
  for (int ty = 0; ty < height; ++ty) {
    const int y0 = ty * height_ / height, y1 = std::max(y0 + 1, (ty + 1) * height_ / height);
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* row = Row(y);
      for (int tx = 0; tx < width; ++tx) {
        // Sums kept in locals: stores through a pointer would have every
        // table and mask read again.
        uint32_t r = 0, g = 0, b = 0;
        const uint8_t* at = row + firstColumn[tx] * bytesPerPixel_;
        for (int x = firstColumn[tx]; x < endColumn[tx]; ++x, at += bytesPerPixel_) {
          const uint32_t pixel = Load(at);
          r += expanded[0][red.Value(pixel)];
          g += expanded[1][green.Value(pixel)];
          b += expanded[2][blue.Value(pixel)];
        }
        uint32_t* sum = &sums[static_cast<size_t>(tx) * 3];
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
      }
    }
    const uint32_t rows = static_cast<uint32_t>(y1 - y0);
    for (int tx = 0; tx < width; ++tx) {
      const uint32_t count = static_cast<uint32_t>(endColumn[tx] - firstColumn[tx]) * rows;
      for (int c = 0; c < 3; ++c) {
        // Divided once, after the whole block is summed, so the rounding down happens only here: a
        // 4 by 4 block divides by 16.
        rgb[(static_cast<size_t>(ty) * width + tx) * 3 + c] = static_cast<uint8_t>(sums[tx * 3 + c] / count);
      }
    }
  }
  return rgb;
}

// keep is in 256ths, from 0 for black to 256 for unchanged; more could push a bright channel out
// of its mask. With 128, a red of 31 expands to 255, is scaled to 127 and packs to 15.
void FramePixels::Darken(int left, int top, int right, int bottom, int keep) {
  const int x0 = std::max(left, 0), x1 = std::min(right, width_);
  if (x0 >= x1) return;
  // Each value of a channel darkened, already in its place in the pixel.
  ValueTable darkened[3];
  for (int c = 0; c < 3; ++c) {
    const Channel& channel = channels_[c];
    for (uint32_t v = 0; v <= channel.top; ++v) {
      const uint32_t scaled = Expand(v, channel.top) * static_cast<uint32_t>(keep) / 256;
      darkened[c][v] = channel.mask == 0 ? 0 : Pack(scaled, channel.top) << channel.shift;
    }
  }
  const Channel red = channels_[0], green = channels_[1], blue = channels_[2];  // the stores may alias members
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    uint8_t* at = Row(y) + x0 * bytesPerPixel_;
    for (int x = x0; x < x1; ++x, at += bytesPerPixel_) {
      const uint32_t pixel = Load(at);
      // The tables hold shifted values, so joining them makes the pixel; bits outside the three
      // masks come out as zero.
      Store(at, darkened[0][red.Value(pixel)] | darkened[1][green.Value(pixel)] | darkened[2][blue.Value(pixel)]);
    }
  }
}

void FramePixels::DrawRgb(int x, int y, int width, int height, const std::vector<uint8_t>& rgb) {
  if (rgb.size() < static_cast<size_t>(width) * height * 3) return;
  // Only the columns that fall on the surface are drawn: at x = -10 they start at 10, and a
  // picture 100 wide at x = 600 on a 640 wide surface stops before 40.
  const int column0 = std::max(0, -x), column1 = std::min(width, width_ - x);
  if (column0 >= column1) return;
  ValueTable packed[3];
  for (int c = 0; c < 3; ++c) {
    const Channel& channel = channels_[c];
    for (uint32_t v = 0; v < 256; ++v) packed[c][v] = channel.mask == 0 ? 0 : Pack(v, channel.top) << channel.shift;
  }
  for (int row = std::max(0, -y); row < std::min(height, height_ - y); ++row) {
    // Rows are found by the picture's full width, so columns clipped at either side are stepped
    // over.
    const uint8_t* from = &rgb[(static_cast<size_t>(row) * width + column0) * 3];
    uint8_t* at = Row(y + row) + (x + column0) * bytesPerPixel_;
    for (int column = column0; column < column1; ++column, from += 3, at += bytesPerPixel_) {
      Store(at, packed[0][from[0]] | packed[1][from[1]] | packed[2][from[2]]);
    }
  }
}
