// The layers' drawing on a frame and the saves' small pictures, in every
// format the game draws on: the same bytes as the rounding the game has
// always had (written out here a pixel at a time, with its divisions), for
// every value of every channel.
#include "render/frame_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw_fixture.h"

namespace {

struct Format {
  const char* name;
  DDPIXELFORMAT format;
};

// Covers two, three and four bytes per pixel, and channels of five, six and eight bits.
std::vector<Format> Formats() {
  return {{"565", PixelFormatRgb565()},
          {"555", PixelFormatRgb555()},
          {"888", PixelFormatRgb888()},
          {"x888", PixelFormatXrgb8888()}};
}

// The game's rounding, a pixel at a time.
struct Reference {
  uint32_t masks[3];

  // The number of zero bits below the mask, which is the channel's shift. The mask must not be
  // zero, as __builtin_ctz is undefined there.
  static int Low(uint32_t mask) { return __builtin_ctz(mask); }
  // Scales a channel to 0..255, rounding down. Green 32 of 63 in 565 becomes 32 * 255 / 63 = 129.
  uint32_t Expand(uint32_t pixel, int c) const {
    const uint32_t top = masks[c] >> Low(masks[c]);
    return ((pixel & masks[c]) >> Low(masks[c])) * 255 / top;
  }
  // The way back rounds to the nearest step, unlike Expand: 129 gives (129 * 63 + 127) / 255 = 32,
  // the value it came from.
  uint32_t Pack(uint32_t value, int c) const {
    const uint32_t top = masks[c] >> Low(masks[c]);
    return ((value * top + 127) / 255) << Low(masks[c]);
  }
  // Keeps keep/256 of each channel, working on the expanded value. Green 32 in 565 with keep 128
  // goes to 129, then 64, and is packed as 16. Bits outside the three masks come out as zero.
  uint32_t Darkened(uint32_t pixel, int keep) const {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= Pack(Expand(pixel, c) * keep / 256, c);
    return out;
  }
};

class FramePixelsTest : public DDrawTest {
 protected:
  // Writes the raw pixels straight into the locked surface, so the input does not depend on the
  // drawing code under test. raw holds width * height values, row after row.
  IDirectDrawSurface7* MakeWith(const DDPIXELFORMAT& format, int width, int height, const std::vector<uint32_t>& raw) {
    IDirectDrawSurface7* surface = MakeOffscreen(width, height, format);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const int bytes = static_cast<int>(format.dwRGBBitCount / 8);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Rows are lPitch bytes apart, which may be more than the pixels need. Copying only the
        // low bytes of each value relies on little-endian order and also serves the three-byte
        // format.
        std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes, &raw[y * width + x], bytes);
      }
    }
    surface->Unlock(nullptr);
    return surface;
  }
};

// Every raw value of each channel once, the others mixed in.
std::vector<uint32_t> EveryValue(const DDPIXELFORMAT& format, int count) {
  std::vector<uint32_t> raw(count);
  const uint32_t masks[3] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask};
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) {
      const uint32_t top = masks[c] >> Reference::Low(masks[c]);
      // The factors 1, 3 and 5 are odd and top + 1 is a power of two, so any top + 1 successive
      // values of i take a channel through its whole range. With five bits, i = 7 gives 7, 21 and
      // 35 % 32 = 3.
      raw[i] |= ((static_cast<uint32_t>(i) * (c * 2 + 1)) % (top + 1)) << Reference::Low(masks[c]);
    }
  }
  return raw;
}

TEST_F(FramePixelsTest, DarkeningKeepsTheGamesRoundingForEveryValueAndStaysInsideItsRectangle) {
  constexpr int kWidth = 256;
  for (const Format& f : Formats()) {
    const Reference reference{{f.format.dwRBitMask, f.format.dwGBitMask, f.format.dwBBitMask}};
    std::vector<uint32_t> raw = EveryValue(f.format, kWidth * 2);
    for (int keep : {0, 1, 64, 72, 80, 128, 200, 255, 256}) {
      // A new surface for each keep, because Darken changes the pixels in place.
      IDirectDrawSurface7* surface = MakeWith(f.format, kWidth, 2, raw);
      // The rectangle starts outside the frame at the left and top, and its right and bottom edges
      // are exclusive. What remains is columns 0 to 249 of the first row; the row's last six
      // pixels and the whole second row must stay as they were.
      FramePixels(surface).Darken(-5, -1, kWidth - 6, 1, keep);
      const std::vector<uint32_t> out = ReadAll(surface);
      for (int i = 0; i < kWidth * 2; ++i) {
        const bool inside = i < kWidth - 6;
        const uint32_t expected = inside ? reference.Darkened(raw[i], keep) : raw[i];
        ASSERT_EQ(out[i], expected) << f.name << " keep " << keep << " pixel " << i;
      }
    }
  }
}

TEST_F(FramePixelsTest, APictureIsPackedAsTheGameDidAndClippedToTheFrame) {
  constexpr int kWidth = 16, kHeight = 20;
  for (const Format& f : Formats()) {
    const Reference reference{{f.format.dwRBitMask, f.format.dwGBitMask, f.format.dwBBitMask}};
    IDirectDrawSurface7* surface = MakeWith(f.format, kWidth, kHeight, std::vector<uint32_t>(kWidth * kHeight, 0));
    // 18 x 16 pixels of RGB: every byte value in every channel, cut at the
    // frame's left and bottom edges, short of its right one.
    constexpr int kPictureWidth = 18, kPictureHeight = 16;
    std::vector<uint8_t> rgb(kPictureWidth * kPictureHeight * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    // Covers columns -3 to 14 and rows 8 to 23 of a 16 x 20 frame. Three columns are lost at the
    // left and four rows at the bottom, while column 15 stays black.
    FramePixels(surface).DrawRgb(-3, 8, kPictureWidth, kPictureHeight, rgb);
    const std::vector<uint32_t> out = ReadAll(surface);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int px = x + 3, py = y - 8;
        uint32_t expected = 0;
        // px needs no lower bound, since x + 3 is at least 3.
        if (px < kPictureWidth && py >= 0 && py < kPictureHeight) {
          const uint8_t* p = &rgb[(py * kPictureWidth + px) * 3];
          expected = reference.Pack(p[0], 0) | reference.Pack(p[1], 1) | reference.Pack(p[2], 2);
        }
        ASSERT_EQ(out[y * kWidth + x], expected) << f.name << " at " << x << "," << y;
      }
    }
  }
}

// Blocks that divide the frame, blocks that do not, and blocks smaller
// than a pixel (a picture larger than the frame).
TEST_F(FramePixelsTest, TheSmallPictureIsEachBlocksMean) {
  constexpr int kWidth = 40, kHeight = 30;
  struct Size {
    int width, height;
  };
  for (const Format& f : Formats()) {
    const Reference reference{{f.format.dwRBitMask, f.format.dwGBitMask, f.format.dwBBitMask}};
    // A fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::minstd_rand random(7);
    std::vector<uint32_t> raw(kWidth * kHeight);
    const uint32_t all = f.format.dwRBitMask | f.format.dwGBitMask | f.format.dwBBitMask;
    for (uint32_t& pixel : raw) pixel = static_cast<uint32_t>(random()) & all;
    IDirectDrawSurface7* surface = MakeWith(f.format, kWidth, kHeight, raw);
    for (const Size size : {Size{8, 6}, Size{7, 5}, Size{50, 40}}) {
      const std::vector<uint8_t> picture = FramePixels(surface).Thumbnail(size.width, size.height);
      ASSERT_EQ(picture.size(), static_cast<size_t>(size.width * size.height * 3));
      for (int ty = 0; ty < size.height; ++ty) {
        for (int tx = 0; tx < size.width; ++tx) {
          // A block ends where the next begins, so widths vary when the size does not divide the
          // frame: at 7 across, block 1 spans columns 5 to 10, six of them, while block 0 has
          // five. At 50 across, block 0 would span 0 to 0, and the max gives it one pixel, which
          // also keeps the division below from dividing by zero.
          const int x0 = tx * kWidth / size.width, x1 = std::max(x0 + 1, (tx + 1) * kWidth / size.width);
          const int y0 = ty * kHeight / size.height, y1 = std::max(y0 + 1, (ty + 1) * kHeight / size.height);
          for (int c = 0; c < 3; ++c) {
            uint32_t sum = 0;
            for (int y = y0; y < y1; ++y) {
              for (int x = x0; x < x1; ++x) sum += reference.Expand(raw[y * kWidth + x], c);
            }
            // Channels are expanded before they are summed, and the mean is rounded down, not to
            // the nearest value as in Pack.
            const uint32_t mean = sum / static_cast<uint32_t>((x1 - x0) * (y1 - y0));
            ASSERT_EQ(picture[(ty * size.width + tx) * 3 + c], mean)
                << f.name << " " << size.width << "x" << size.height << " block " << tx << "," << ty;
          }
        }
      }
    }
  }
}

}  // namespace
